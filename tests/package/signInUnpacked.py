#!/usr/bin/env python3
"""Signs the demo student in with an unpacked kovalen against an unpacked kovalen-service.

    signInUnpacked.py CLIENT_ROOT SERVICE_ROOT WORK_DIR FORBIDDEN_DIR...

CLIENT_ROOT and SERVICE_ROOT are folders the packages were unpacked into (dpkg-deb -x). The client runs
headless under the driver (docs/automation.md) and under strace: every file it opens that belongs to the
program (its modules, its assets) must come from CLIENT_ROOT, and none from a FORBIDDEN_DIR (the source
and build trees), so the run shows the unpacked program finding its parts relative to itself.
"""

import json
import os
import re
import secrets
import shutil
import subprocess
import sys
import threading


def fail(message):
    print("signInUnpacked: " + message, file=sys.stderr)
    sys.exit(1)


def start_service(service_root, work):
    pair = {"consumerKey": secrets.token_hex(12), "consumerSecret": secrets.token_hex(16)}
    settings = os.path.join(work, "service-settings.json")
    with open(os.open(settings, os.O_WRONLY | os.O_CREAT, 0o600), "w") as f:
        json.dump(pair, f)
    service = subprocess.Popen(
        [os.path.join(service_root, "usr/bin/kovalen-service"), "--port", "0", "--db",
         os.path.join(work, "service.sqlite"), "--seed", "--dev", "--settings", settings],
        stdout=subprocess.PIPE, stderr=open(os.path.join(work, "service.err"), "w"), text=True)
    listening = re.compile(r"listening on (http://127\.0\.0\.1:\d+/api/)")
    for line in service.stdout:
        match = listening.search(line)
        if match:
            # The rest of its console (the dev lines) is read away so that the pipe never fills.
            threading.Thread(target=lambda: [None for _ in service.stdout], daemon=True).start()
            return service, match.group(1), pair
    fail("the unpacked kovalen-service did not start (see %s/service.err)" % work)


class Client:
    def __init__(self, client_root, work, api_url, pair):
        os.makedirs(os.path.join(work, "data"))
        os.makedirs(os.path.join(work, "temp"))
        settings = os.path.join(work, "client-settings.json")
        with open(os.open(settings, os.O_WRONLY | os.O_CREAT, 0o600), "w") as f:
            json.dump({"apiUrl": api_url, "consumerKey": pair["consumerKey"],
                       "consumerSecret": pair["consumerSecret"], "analyticsTrackingId": "UA-PACKAGE",
                       "pushAppId": "package", "pushSenderId": "package"}, f)
        self.opens = os.path.join(work, "client.opens")
        command = [os.path.join(client_root, "usr/bin/kovalen"), "--headless", "--drive", "--settings", settings,
                   "--data-dir", os.path.join(work, "data"), "--temp-dir", os.path.join(work, "temp")]
        if shutil.which("strace"):
            command = ["strace", "-f", "-qq", "-e", "trace=openat,open", "-o", self.opens] + command
        else:
            self.opens = None
        # Started from the work folder, so nothing is found by being in the current directory.
        self.process = subprocess.Popen(command, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                        stderr=open(os.path.join(work, "client.err"), "w"), text=True, cwd=work)

    def send(self, command):
        self.process.stdin.write(json.dumps(command) + "\n")
        self.process.stdin.flush()
        line = self.process.stdout.readline()
        if not line:
            fail("%s -> no reply (the client ended)" % json.dumps(command))
        reply = json.loads(line)
        if not reply.get("ok"):
            fail("%s -> %s" % (json.dumps(command), line.strip()))
        return reply

    def wait_for_scene(self, name, within_ms=5000):
        for _ in range(0, within_ms, 100):
            if self.send({"cmd": "state"})["scene"] == name:
                return True
            self.send({"cmd": "advance", "ms": 100})
        return self.send({"cmd": "state"})["scene"] == name

    def quit(self):
        self.send({"cmd": "quit"})
        self.process.stdin.close()
        if self.process.wait(timeout=30) != 0:
            fail("the client ended with %d" % self.process.returncode)


def check_opens(opens, client_root, forbidden):
    opened = re.compile(r'open(?:at)?\((?:AT_FDCWD, )?"([^"]+)".*= \d+')
    paths = [m.group(1) for m in map(opened.search, open(opens)) if m]
    for path in paths:
        for folder in forbidden:
            if os.path.realpath(path).startswith(os.path.realpath(folder) + "/"):
                fail("the unpacked client opened %s, in %s" % (path, folder))
    own = os.path.join(os.path.realpath(client_root), "usr") + "/"
    for part in ("/kovalen/libkv_network.so", "/kovalen/images/", "/kovalen/fonts/Roboto-Regular.ttf"):
        if not any(part in p and os.path.normpath(p).startswith(own) for p in paths):
            fail("the unpacked client did not open its own %s" % part)


def main():
    if len(sys.argv) < 4:
        fail("usage: signInUnpacked.py CLIENT_ROOT SERVICE_ROOT WORK_DIR FORBIDDEN_DIR...")
    client_root, service_root, work = (os.path.abspath(a) for a in sys.argv[1:4])
    service, api_url, pair = start_service(service_root, work)
    try:
        client = Client(client_root, os.path.join(work, "student"), api_url, pair)
        if not client.wait_for_scene("welcomePage", 3000):
            fail("no welcome screen")
        client.send({"cmd": "type", "id": "telNoText", "text": "5550000001", "clear": True})
        client.send({"cmd": "type", "id": "sifreText", "text": "ogrenci123", "clear": True})
        client.send({"cmd": "blur"})
        client.send({"cmd": "tap", "id": "loginBtn"})
        if not client.wait_for_scene("homePage"):
            fail("the demo student did not reach the home screen: %s" % json.dumps(client.send({"cmd": "state"})))
        # The home screen fades in and fills its header from the sign-in record.
        client.send({"cmd": "advance", "ms": 500})
        texts = client.send({"cmd": "texts"})["texts"]
        if "Elif Yıldız" not in texts:
            fail("the home screen does not name the student: %s" % texts)
        client.quit()
        if client.opens:
            check_opens(client.opens, client_root, sys.argv[4:])
    finally:
        service.terminate()
        service.wait(timeout=30)
    print("signInUnpacked: the demo student signed in with the unpacked packages")


if __name__ == "__main__":
    main()
