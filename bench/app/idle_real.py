#!/usr/bin/env python3
"""The real kovalen against the real kovalen-service (demo data, its push channel on), in the real window
on xcb under Xvfb, left alone: on the welcome screen of a first start, and on the student's home after
the demo student signed in (through the driver, headless, in the same data folder). For each, after
KV_IDLE_SETTLE_S (8 s) to come to rest, KV_IDLE_S (60 s) are measured and given per minute: CPU seconds
and wakeups (context switches) of all the client's threads from /proc, and the images put to the X
server with their pixels (bench/anchors/first_frame_hook.so, preloaded, counting instead of ending).

    KV_BUILD=build/default python3 bench/app/idle_real.py
"""
import json, os, shutil, socket, subprocess, sys, tempfile, time

BUILD = os.path.abspath(os.environ.get('KV_BUILD', 'build/default'))
SETTLE_S = float(os.environ.get('KV_IDLE_SETTLE_S', '8'))
IDLE_S = float(os.environ.get('KV_IDLE_S', '60'))
KEY, SECRET = 'BenchConsumerKeyAbcde', 'AAAAAA-BBBBBB-CCCCCC-DDDDDD-EEEEE-FFFFFF'


def free_port():
    with socket.socket() as s:
        s.bind(('127.0.0.1', 0))
        return s.getsockname()[1]


def thread_counts(pid):
    """Per thread: nanoseconds on a processor and context switches."""
    counts = {}
    for tid in os.listdir(f'/proc/{pid}/task'):
        try:
            ns = int(open(f'/proc/{pid}/task/{tid}/schedstat').read().split()[0])
            switches = sum(int(line.split(':')[1]) for line in open(f'/proc/{pid}/task/{tid}/status')
                           if line.startswith(('voluntary_ctxt_switches:', 'nonvoluntary_ctxt_switches:')))
            counts[tid] = (ns, switches)
        except (FileNotFoundError, ProcessLookupError, ValueError):
            pass  # a thread that ended while it was read
    return counts


def usage_over(pid, seconds):
    """What the process's threads used over the seconds, sampled twice a second so that a thread that ends
    meanwhile (a pool's worker) is counted up to its last sample; one born meanwhile counts from zero."""
    first = thread_counts(pid)
    last = dict(first)
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        time.sleep(min(0.5, max(0, end - time.monotonic())))
        last.update(thread_counts(pid))
    ns = sum(v[0] - first.get(t, (0, 0))[0] for t, v in last.items())
    switches = sum(v[1] - first.get(t, (0, 0))[1] for t, v in last.items())
    return ns, switches


def puts(log):
    lines = open(log).read().split('\n') if os.path.exists(log) else []
    sizes = [tuple(map(int, l.split())) for l in lines if l.strip()]
    return len(sizes), sum(w * h for w, h in sizes)


def measure(name, command, env, work):
    log = os.path.join(work, name + '.puts')
    p = subprocess.Popen(command, env=dict(env, KV_FRAME_COUNT_LOG=log), stdout=subprocess.DEVNULL,
                         stderr=subprocess.DEVNULL)
    try:
        time.sleep(SETTLE_S)
        if p.poll() is not None:
            raise RuntimeError(f'{name}: the client ended with {p.returncode}')
        puts0, px0 = puts(log)
        ns, switches = usage_over(p.pid, IDLE_S)
        puts1, px1 = puts(log)
    finally:
        p.terminate()
        p.wait()
    per_minute = 60 / IDLE_S
    print(f'{name}: {ns / 1e9 * per_minute:.3f} s CPU, {switches * per_minute:.0f} wakeups, '
          f'{(puts1 - puts0) * per_minute:.0f} images put ({(px1 - px0) * per_minute:.0f} pixels) a minute',
          flush=True)


def main():
    work = tempfile.mkdtemp(prefix='kv-idle-')
    os.chmod(work, 0o700)
    port = free_port()
    service = subprocess.Popen([os.path.join(BUILD, 'service/kovalen-service'), '--port', str(port), '--db',
                                os.path.join(work, 's.db'), '--seed', '--dev', '--consumer-key', KEY,
                                '--consumer-secret', SECRET], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    display = ':%d' % (500 + os.getpid() % 400)
    xvfb = subprocess.Popen(['Xvfb', display, '-screen', '0', '1280x1024x24', '-nolisten', 'tcp'],
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        for _ in range(600):
            try:
                socket.create_connection(('127.0.0.1', port), 0.2).close()
                break
            except OSError:
                time.sleep(0.05)
        time.sleep(0.5)
        settings = os.path.join(work, 'settings.json')
        base = f'http://127.0.0.1:{port}'
        with open(os.open(settings, os.O_WRONLY | os.O_CREAT, 0o600), 'w') as f:
            json.dump({'apiUrl': base + '/api/', 'consumerKey': KEY, 'consumerSecret': SECRET,
                       'analyticsTrackingId': 'UA-BENCH', 'pushAppId': 'bench', 'pushSenderId': '1',
                       'pushUrl': base + '/dev/push'}, f)
        kovalen = os.path.join(BUILD, 'app/kovalen')
        env = dict(os.environ, DISPLAY=display, QT_QPA_PLATFORM='xcb', XDG_RUNTIME_DIR=work,
                   LD_PRELOAD=os.path.join(BUILD, 'bench/anchors/first_frame_hook.so'))
        env.pop('WAYLAND_DISPLAY', None)

        def client(folder):
            os.makedirs(os.path.join(work, folder, 'tmp'), mode=0o700, exist_ok=True)
            return [kovalen, '--settings', settings, '--data-dir', os.path.join(work, folder, 'data'),
                    '--temp-dir', os.path.join(work, folder, 'tmp')]

        measure('welcomePage', client('first'), env, work)

        # The demo student signs in through the driver; the window then starts signed in, at the home.
        steps = [{'cmd': 'advance', 'ms': 3000},
                 {'cmd': 'type', 'id': 'telNoText', 'text': '5550000001', 'clear': True},
                 {'cmd': 'type', 'id': 'sifreText', 'text': 'ogrenci123', 'clear': True},
                 {'cmd': 'blur'}, {'cmd': 'tap', 'id': 'loginBtn'}, {'cmd': 'advance', 'ms': 3000},
                 {'cmd': 'state'}, {'cmd': 'quit'}]
        headless = dict(os.environ, QT_QPA_PLATFORM='offscreen')
        out = subprocess.run(client('home') + ['--headless', '--drive'], input='\n'.join(map(json.dumps, steps)) + '\n',
                             capture_output=True, text=True, env=headless, timeout=120).stdout
        scene = json.loads(out.strip().split('\n')[-2]).get('scene')
        if scene != 'homePage':
            raise RuntimeError(f'the demo student did not reach the home ({scene})')
        measure('homePage', client('home'), env, work)
    finally:
        xvfb.terminate()
        service.terminate()
        xvfb.wait()
        service.wait()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == '__main__':
    sys.exit(main())
