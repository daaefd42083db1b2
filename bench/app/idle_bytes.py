#!/usr/bin/env python3
"""Bytes a signed-in student's idle home costs on the wire in an hour: the demo student signs in with the
headless client (the real HTTP stack, on virtual time) against kovalen-service, through a proxy that
counts every byte each way; the home then stays idle for MINUTES of virtual time, and the count is scaled
to an hour. The polls are the home's own and the application's (user/meta/check every 3 s each).

    KV_BUILD=build/default python3 bench/app/idle_bytes.py [MINUTES]

Prints one line: minutes, requests, connections, bytes sent and received, bytes an hour, and the
request and answer of one poll as they went over the wire (for what each header costs).
"""
import json, os, re, secrets, shutil, socket, subprocess, sys, tempfile, threading

BUILD = os.path.abspath(os.environ.get('KV_BUILD', 'build/default'))
MINUTES = float(sys.argv[1]) if len(sys.argv) > 1 else 10


class CountingProxy:
    """Passes each connection on to the service and counts the bytes both ways."""

    def __init__(self, port):
        self.target = ('127.0.0.1', port)
        self.listener = socket.create_server(('127.0.0.1', 0))
        self.port = self.listener.getsockname()[1]
        self.lock = threading.Lock()
        self.sent = self.received = self.connections = self.requests = 0
        self.first_request = self.first_answer = b''
        threading.Thread(target=self.accept, daemon=True).start()

    def reset(self):
        with self.lock:
            self.sent = self.received = self.connections = self.requests = 0
            self.first_request = self.first_answer = b''

    def accept(self):
        while True:
            client, _ = self.listener.accept()
            service = socket.create_connection(self.target)
            with self.lock:
                self.connections += 1
            threading.Thread(target=self.pipe, args=(client, service, True), daemon=True).start()
            threading.Thread(target=self.pipe, args=(service, client, False), daemon=True).start()

    def pipe(self, source, sink, upstream):
        try:
            while data := source.recv(65536):
                with self.lock:
                    if upstream:
                        self.sent += len(data)
                        self.requests += len(re.findall(rb'(?m)^(?:GET|POST) \S+ HTTP/1\.1\r$', data))
                        if not self.first_request:
                            self.first_request = data
                    else:
                        self.received += len(data)
                        if not self.first_answer:
                            self.first_answer = data
                sink.sendall(data)
        except OSError:
            pass
        finally:
            for s in (source, sink):
                try:
                    s.shutdown(socket.SHUT_RDWR)
                except OSError:
                    pass


def start_service(work):
    # A pair shaped as a deployment's: 21 letters, and six groups of capitals and digits (40 characters).
    letters = 'ABCDEFGHIJKLMNOPQRSTUVWXYZ'
    key = ''.join(secrets.choice(letters + letters.lower()) for _ in range(21))
    secret = '-'.join(''.join(secrets.choice(letters + '0123456789') for _ in range(n)) for n in (6, 6, 6, 6, 5, 6))
    pair = {'consumerKey': key, 'consumerSecret': secret}
    settings = os.path.join(work, 'service-settings.json')
    with open(os.open(settings, os.O_WRONLY | os.O_CREAT, 0o600), 'w') as f:
        json.dump(pair, f)
    service = subprocess.Popen([os.path.join(BUILD, 'service/kovalen-service'), '--port', '0', '--db',
                                os.path.join(work, 'service.sqlite'), '--seed', '--dev', '--settings', settings],
                               stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    for line in service.stdout:
        if match := re.search(r'listening on http://127\.0\.0\.1:(\d+)/api/', line):
            threading.Thread(target=lambda: [None for _ in service.stdout], daemon=True).start()
            return service, int(match.group(1)), pair
    raise SystemExit('idle_bytes: kovalen-service did not start')


def main():
    work = tempfile.mkdtemp(prefix='kv-idle-bytes-')
    service, port, pair = start_service(work)
    try:
        proxy = CountingProxy(port)
        settings = os.path.join(work, 'client-settings.json')
        with open(os.open(settings, os.O_WRONLY | os.O_CREAT, 0o600), 'w') as f:
            json.dump({'apiUrl': f'http://127.0.0.1:{proxy.port}/api/', 'consumerKey': pair['consumerKey'],
                       'consumerSecret': pair['consumerSecret'], 'analyticsTrackingId': 'UA-BENCH',
                       'pushAppId': 'bench', 'pushSenderId': 'bench'}, f)
        client = subprocess.Popen([os.path.join(BUILD, 'app/kovalen'), '--headless', '--drive', '--settings', settings],
                                  stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True,
                                  env=dict(os.environ, QT_QPA_PLATFORM='offscreen'))

        def send(command):
            client.stdin.write(json.dumps(command) + '\n')
            client.stdin.flush()
            reply = json.loads(client.stdout.readline())
            if not reply.get('ok'):
                raise SystemExit(f'idle_bytes: {command} -> {reply}')
            return reply

        def reach(scene):
            for _ in range(100):
                if send({'cmd': 'state'})['scene'] == scene:
                    return
                send({'cmd': 'advance', 'ms': 100})
            raise SystemExit(f'idle_bytes: no {scene}')

        reach('welcomePage')
        send({'cmd': 'type', 'id': 'telNoText', 'text': '5550000001', 'clear': True})
        send({'cmd': 'type', 'id': 'sifreText', 'text': 'ogrenci123', 'clear': True})
        send({'cmd': 'blur'})
        send({'cmd': 'tap', 'id': 'loginBtn'})
        reach('homePage')
        send({'cmd': 'advance', 'ms': 5000})  # the home's entry requests are over
        proxy.reset()
        send({'cmd': 'advance', 'ms': int(MINUTES * 60000)})
        with proxy.lock:
            sent, received, connections, requests = proxy.sent, proxy.received, proxy.connections, proxy.requests
            request, answer = proxy.first_request, proxy.first_answer
        send({'cmd': 'quit'})
        client.wait(timeout=30)
        per_hour = (sent + received) * 60 / MINUTES
        print(f'{MINUTES:g} minutes idle on the home: {sent} bytes sent, {received} bytes received, '
              f'{requests} requests, {connections} connections; {per_hour / 1e6:.3f} MB an hour')
        print('one poll, as sent:', json.dumps(request.decode(errors='replace')))
        print('its answer:', json.dumps(answer.decode(errors='replace')))
    finally:
        service.terminate()
        service.wait()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == '__main__':
    main()
