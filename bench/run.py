#!/usr/bin/env python3
"""Runs the benchmarks that set the app and the service against their yardsticks, and writes
docs/performance.md: one table, work | anchor | ours | ratio (min/median/max) | goal, with the machine,
the date and the command of each row. Started by scripts/bench, which builds first.

Whole processes are timed by hyperfine in rounds that alternate the two programs (A's runs, then B's,
then A's again ...), so a machine that speeds up or slows down during the run moves both alike; a row's
ratio is taken round by round. Peak memory is the kernel's account of each run (wait4's ru_maxrss), or,
for a start to the first frame, what the first-frame hook read at that frame.
"""
import json, os, platform, re, shutil, socket, statistics, subprocess, sys, tempfile, time

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), '..'))
BUILD = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, 'build/default'))
ROUNDS = int(os.environ.get('KV_BENCH_ROUNDS', '8'))
RUNS = 3  # runs of each program in a round
WORK = tempfile.mkdtemp(prefix='kv-bench-')
KEY, SECRET = 'BenchConsumerKeyAbcde', 'AAAAAA-BBBBBB-CCCCCC-DDDDDD-EEEEE-FFFFFF'
rows = []


def exe(path):
    return os.path.join(BUILD, path)


def settings(name, api='http://127.0.0.1:9/api/'):
    path = os.path.join(WORK, name + '.json')
    with open(os.open(path, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o600), 'w') as f:
        json.dump({'apiUrl': api, 'consumerKey': KEY, 'consumerSecret': SECRET, 'analyticsTrackingId': 'UA-BENCH',
                   'pushAppId': 'bench', 'pushSenderId': '1'}, f)
    return path


def spread(values):
    return min(values), statistics.median(values), max(values)


def fmt(triple, unit='', digits=2):
    return ' / '.join(f'{v:.{digits}f}{unit}' for v in triple)


def hyperfine_rounds(a, b, env=None, prepare_a=None):
    """Wall seconds of a and b (shell-free command strings), RUNS each per round, ROUNDS rounds."""
    times_a, times_b, ratios = [], [], []
    for _ in range(ROUNDS):
        out = os.path.join(WORK, 'round.json')
        args = ['hyperfine', '-N', '--warmup', '1', '--runs', str(RUNS), '--export-json', out]
        if prepare_a:
            args += ['--prepare', prepare_a]
        done = subprocess.run(args + [a, b], capture_output=True, text=True, env=env)
        if done.returncode != 0:
            raise RuntimeError(f"hyperfine failed: {done.stderr[-2000:]}")
        results = json.load(open(out))['results']
        ta, tb = results[0]['times'], results[1]['times']
        times_a += ta
        times_b += tb
        ratios.append(statistics.median(ta) / statistics.median(tb))
    return times_a, times_b, ratios


def peak_kb(command, env=None, stdin=None, runs=5):
    """Largest resident set of each of a few runs, in kB (the kernel's account at exit)."""
    peaks = []
    for _ in range(runs):
        p = subprocess.Popen(command, env=env, stdin=subprocess.PIPE if stdin else subprocess.DEVNULL,
                             stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        if stdin:
            p.stdin.write(stdin.encode())
            p.stdin.close()
        _, _, usage = os.wait4(p.pid, 0)
        peaks.append(usage.ru_maxrss)
    return peaks


class Xvfb:
    def __enter__(self):
        self.display = ':%d' % (90 + os.getpid() % 400)
        self.proc = subprocess.Popen(['Xvfb', self.display, '-screen', '0', '1280x1024x24', '-nolisten', 'tcp'],
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        time.sleep(1)
        return self

    def __exit__(self, *_):
        self.proc.terminate()
        self.proc.wait()


def start_rows():
    hook = exe('bench/anchors/first_frame_hook.so')
    splash = exe('assets/images/kovalen-SplashScreen.jpg')
    s = settings('start')
    later, first = os.path.join(WORK, 'later'), os.path.join(WORK, 'first')
    os.makedirs(os.path.join(later, 'tmp'), mode=0o700)
    os.makedirs(os.path.join(first, 'tmp'), mode=0o700)
    kovalen = f"{exe('app/kovalen')} --settings {s} --temp-dir {later}/tmp --data-dir {later}/data"
    fresh = f"{exe('app/kovalen')} --settings {s} --temp-dir {first}/tmp --data-dir {first}/data"
    anchor = f"{exe('bench/anchors/anchor_gui_splash')} {splash}"
    widgets = f"{exe('bench/anchors/anchor_widgets_splash')} {splash}"
    with Xvfb() as x:
        log = os.path.join(WORK, 'frames.log')
        env = dict(os.environ, DISPLAY=x.display, QT_QPA_PLATFORM='xcb', LD_PRELOAD=hook, KV_FIRST_FRAME_LOG=log,
                   XDG_RUNTIME_DIR=WORK)
        env.pop('WAYLAND_DISPLAY', None)
        # A start that finds the splash as the one before drew it (what every start but the first is). The app
        # keeps its drawing once the first frame is on the screen, which a start ended by the hook never
        # reaches: this one runs without the hook, for a while past its first frame.
        drawn = os.path.join(later, 'data', 'cache', 'drawn')
        plain = {k: v for k, v in env.items() if k not in ('LD_PRELOAD', 'KV_FIRST_FRAME_LOG')}
        warm = subprocess.Popen(kovalen.split(), env=plain, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        for _ in range(100):
            if os.path.isdir(drawn) and os.listdir(drawn):
                break
            time.sleep(0.1)
        time.sleep(0.5)
        warm.terminate()
        warm.wait()
        if not (os.path.isdir(drawn) and os.listdir(drawn)):
            print('the later start finds no drawing of the splash: it is timed as a first start', flush=True)

        def peaks(command, prepare=None):
            open(log, 'w').close()
            for _ in range(5):
                if prepare:
                    subprocess.run(prepare.split(), check=True)
                subprocess.run(command.split(), env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                               timeout=30)
            return [int(v) for v in open(log).read().split()]

        for work, ours, other, goal, prepare in [
            ('later start to the painted splash (xcb, Xvfb)', kovalen, anchor, '≤ 1.05×', None),
            ('very first start to the painted splash (xcb, Xvfb)', fresh, anchor, '≤ 1.05×', f'rm -rf {first}/data'),
            ('later start to the painted splash, Qt Widgets yardstick', kovalen, widgets, '—', None),
        ]:
            ta, tb, ratios = hyperfine_rounds(ours, other, env=env, prepare_a=prepare)
            pa, pb = peaks(ours, prepare), peaks(other)
            add(work, other.split()[0], ours.split()[0], f'{statistics.median(ta) * 1000:.1f} ms',
                f'{statistics.median(tb) * 1000:.1f} ms', spread(ratios), goal,
                f'peak {statistics.median(pa) / 1024:.1f} MiB against {statistics.median(pb) / 1024:.1f} MiB '
                f'({statistics.median(pa) / statistics.median(pb):.2f}×)',
                'hyperfine -N (first-frame hook preloaded)')


def headless_row():
    s = settings('headless')
    env = dict(os.environ, QT_QPA_PLATFORM='offscreen')
    quit_line = os.path.join(WORK, 'quit.txt')
    open(quit_line, 'w').write('{"cmd":"quit"}\n')
    ours = f"{exe('app/kovalen')} --headless --drive --settings {s}"
    other = exe('bench/anchors/anchor_line_quit')
    # hyperfine -N cannot feed standard input: a small shell does, for both alike.
    ta, tb, ratios = hyperfine_rounds(f"sh -c 'exec {ours} < {quit_line}'", f"sh -c 'exec {other} < {quit_line}'",
                                      env=env)
    pa = peak_kb(ours.split(), env=env, stdin='{"cmd":"quit"}\n')
    pb = peak_kb([other, '-platform', 'offscreen'], env=env, stdin='{"cmd":"quit"}\n')
    add('`--headless --drive` start and quit', 'anchor_line_quit', 'kovalen', f'{statistics.median(ta) * 1000:.1f} ms',
        f'{statistics.median(tb) * 1000:.1f} ms', spread(ratios), '≤ 1.0×, peak ≤ 1.05×',
        f'peak {statistics.median(pa) / 1024:.1f} MiB against {statistics.median(pb) / 1024:.1f} MiB '
        f'({statistics.median(pa) / statistics.median(pb):.2f}×)', 'hyperfine -N')


def free_port():
    with socket.socket() as s:
        s.bind(('127.0.0.1', 0))
        return s.getsockname()[1]


def wrk(url, headers, seconds=5):
    args = ['wrk', '-t4', '-c64', f'-d{seconds}s', '--latency']
    for h in headers:
        args += ['-H', h]
    out = subprocess.run(args + [url], capture_output=True, text=True, check=True).stdout
    rate = float(re.search(r'Requests/sec:\s+([\d.]+)', out).group(1))
    p99 = re.search(r'99%\s+([\d.]+)(us|ms|s)', out)
    p99_ms = float(p99.group(1)) * {'us': 0.001, 'ms': 1, 's': 1000}[p99.group(2)]
    return rate, p99_ms


def service_row(questions=0):
    """user/meta/check against the bare server; with questions, for a student who asked that many more, and
    without the poller row."""
    d = os.path.join(WORK, f'service{questions}')
    os.makedirs(d)
    port = free_port()
    svc = subprocess.Popen([exe('service/kovalen-service'), '--port', str(port), '--db', d + '/s.db', '--seed',
                            '--consumer-key', KEY, '--consumer-secret', SECRET]
                           + (['--seed-questions', str(questions)] if questions else []),
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        api = f'http://127.0.0.1:{port}/api/'
        for _ in range(600):
            try:
                socket.create_connection(('127.0.0.1', port), 0.2).close()
                break
            except OSError:
                time.sleep(0.05)
        pair = ['-H', f'CONSUMERKEY: {KEY}', '-H', f'CONSUMERSECRET: {SECRET}']
        curl = ['curl', '-s'] + pair
        token = json.loads(subprocess.run(curl + ['--data-urlencode', 'device={"uuid":"bench","platform":"Linux"}',
                                                  api + 'token'], capture_output=True, text=True).stdout)
        auth = token['Authorization']
        subprocess.run(curl + ['-H', f'Auth: {auth}', '-d', 'mobilePhone=5550000001&password=ogrenci123',
                               api + 'user/login'], capture_output=True, check=True)
        body = subprocess.run(curl + ['-H', f'Auth: {auth}', api + 'user/meta/check'], capture_output=True,
                              check=True).stdout
        open(d + '/meta.json', 'wb').write(body)
        headers = [f'CONSUMERKEY: {KEY}', f'CONSUMERSECRET: {SECRET}', f'Auth: {auth}']
        bare_port = free_port()
        bare = subprocess.Popen([exe('bench/anchors/anchor_bare_server'), str(bare_port), d + '/meta.json'])
        time.sleep(0.3)
        try:
            ours, theirs, ratios = [], [], []
            for _ in range(3):
                a = wrk(api + 'user/meta/check', headers)
                b = wrk(f'http://127.0.0.1:{bare_port}/api/user/meta/check', headers)
                ours.append(a)
                theirs.append(b)
                ratios.append(a[0] / b[0])
        finally:
            bare.terminate()
            bare.wait()
        work = '`user/meta/check`, 64 connections (requests/s)'
        if questions:
            work = f'`user/meta/check`, a student with {questions:,} more questions, 64 connections (requests/s)'
        add(work, 'anchor_bare_server', 'kovalen-service',
            f'{statistics.median(r for r, _ in ours):,.0f}/s', f'{statistics.median(r for r, _ in theirs):,.0f}/s',
            spread(ratios), '≥ 0.25×, p99 ≤ 10 ms',
            f'p99 {statistics.median(p for _, p in ours):.1f} ms against {statistics.median(p for _, p in theirs):.1f} ms',
            'wrk -t4 -c64 -d5s --latency, three pairs')
        if not questions:
            pollers_row(port, headers, svc.pid)
    finally:
        svc.terminate()
        svc.wait()


# Up to what the service's limit of open files lets it hold, less what it needs itself (19,500 where a
# process may open 20,000 files).
POLLER_STEPS = [2000, 4000, 8000, 12000, 16000, 19500, 20000, 24000]


def open_files_allowed(pid):
    """The soft limit of open files the process runs with, as the kernel has it."""
    for line in open(f'/proc/{pid}/limits'):
        if line.startswith('Max open files'):
            return int(line.split()[3])
    return 0


def pollers_row(port, headers, service_pid):
    """Many devices polling user/meta/check every 3 s, each on its own connection: the most clients held
    with no poll lost and none late (answered after 1 s), stepping up."""
    limit = open_files_allowed(service_pid)
    held, notes = 0, []
    for clients in [c for c in POLLER_STEPS if c < limit - 200]:
        out = subprocess.run([exe('bench/service/kv_pollers'), str(port), '/api/user/meta/check', str(clients), '10']
                             + headers, capture_output=True, text=True, check=True).stdout
        f = dict(zip(out.split()[0::2], out.split()[1::2]))
        lost, late = int(f['lost']), int(f['late'])
        notes.append(f"{clients:,}: {f['polls']} polls, {late} late, {lost} lost, p99 {f['p99']} ms")
        print('pollers', out.strip(), flush=True)
        if lost or late:
            break
        held = clients
    add('simultaneous pollers, one poll per 3 s each (clients held)', '—', 'kovalen-service', f'{held:,} held', '—',
        None, '≥ 20,000 per process', '; '.join(notes) + f' (open files allowed to the service: {limit:,})',
        'bench/service/kv_pollers PORT /api/user/meta/check CLIENTS 10, stepping up')


def list_rows():
    out = subprocess.run([sys.executable, os.path.join(ROOT, 'bench/app/list_scroll.py')], capture_output=True,
                         text=True, env=dict(os.environ, KV_BUILD=BUILD), cwd=ROOT, timeout=600).stdout
    found = re.findall(r'(\d+) questions: screenshot while scrolling median ([\d.]+) ms; peak RSS ([\d.]+) -> ([\d.]+) MB',
                       out)
    if len(found) != 2:
        add('scrolling frame, 1,000 rows against 20', '20 rows', '1,000 rows', '—', '—', None, '≤ 1.05×',
            'list_scroll.py gave no figures', 'python3 bench/app/list_scroll.py')
        return
    (n20, t20, s20, e20), (n1000, t1000, s1000, e1000) = found
    t20, t1000 = float(t20), float(t1000)
    add('scrolling frame (screenshot), 1,000 rows against 20', f'{n20} rows', f'{n1000} rows', f'{t1000:.1f} ms',
        f'{t20:.1f} ms', (t1000 / t20,) * 3, '≤ 1.05×',
        f'memory while scrolling +{float(e20) - float(s20):.0f} MB ({n20} rows), +{float(e1000) - float(s1000):.0f} MB '
        f'({n1000} rows)', 'python3 bench/app/list_scroll.py (one run of each)')
    grown20, grown1000 = float(e20) - float(s20), float(e1000) - float(s1000)
    add('memory from 20 to 1,000 rows while scrolling', f'{n20} rows', f'{n1000} rows', f'+{grown1000:.0f} MB',
        f'+{grown20:.0f} MB', None, '≤ 20 MB',
        f'{grown1000 - grown20:+.0f} MB more with {n1000} rows, each with a thumbnail of its own',
        'python3 bench/app/list_scroll.py (one run of each)')



def render_rows():
    """The renderer's frames from Google Benchmark (medians of 5 repetitions each run), a ratio per round."""
    env = dict(os.environ, QT_QPA_PLATFORM='offscreen')
    medians, pinch = {}, []
    for _ in range(ROUNDS):
        out = subprocess.run([exe('bench/qt/qt_render_bench'), '--benchmark_filter=RendererList|FinishedFrameBlit|/2',
                              '--benchmark_format=json'], capture_output=True, text=True, env=env, check=True).stdout
        for b in json.loads(out)['benchmarks']:
            if b.get('aggregate_name') == 'median':
                medians.setdefault(b['run_name'].split('/repeats')[0], []).append(b['real_time'])
        out = subprocess.run([exe('bench/qt/qt_viewer_bench'), '--benchmark_filter=PinchFrameDpr2',
                              '--benchmark_format=json'], capture_output=True, text=True, env=env, check=True).stdout
        pinch += [(b['p50_ms'], b['p99_ms'], b['max_ms']) for b in json.loads(out)['benchmarks']]

    def pair(work, ours, anchor, goal, note):
        a, b = medians[ours], medians[anchor]
        add(work, anchor, ours, f'{statistics.median(a):.3f} ms', f'{statistics.median(b):.3f} ms',
            spread([x / y for x, y in zip(a, b)]), goal, note, 'bench/qt/qt_render_bench (median of 5 per run)')

    pair('student home frame, DPR 2', 'BM_RendererFrame/2', 'BM_PlainQPainterFrame/2', '≤ 0.25×',
         'the same scene drawn with plain QPainter calls')
    pair('list frame, 1,000 rows against 20 (DPR 2)', 'BM_RendererList/1000', 'BM_RendererList/20', '≤ 1.05×',
         'rows as the question lists draw them, about seven shown')
    pair('20-row list frame against one blit of the finished frame (DPR 2)', 'BM_RendererList/20',
         'BM_FinishedFrameBlit', '≤ 3×', 'masked thumbnails, texts, a band turned a quarter')
    add('pinch frame of the photo viewer, DPR 2', '—', 'BM_ViewerPinchFrameDpr2',
        f'p99 {statistics.median(p for _, p, _ in pinch):.2f} ms', '—', None, 'p99 ≤ 4 ms',
        f'median {statistics.median(m for m, _, _ in pinch):.2f} ms, longest {max(x for _, _, x in pinch):.2f} ms; '
        f'p99 per run {" / ".join(f"{p:.2f}" for _, p, _ in pinch)} ms', 'bench/qt/qt_viewer_bench')


def bytes_row():
    out = subprocess.run([sys.executable, os.path.join(ROOT, 'bench/app/idle_bytes.py'), '20'], capture_output=True,
                         text=True, env=dict(os.environ, KV_BUILD=BUILD), cwd=ROOT, timeout=600).stdout
    found = re.search(r'(\d+) bytes sent, (\d+) bytes received, (\d+) requests, (\d+) connections; ([\d.]+) MB an hour',
                      out)
    if not found:
        add('bytes per idle hour on the home', '—', 'kovalen', '—', '—', None, '≤ 1.2 MB',
            'idle_bytes.py gave no figures', 'python3 bench/app/idle_bytes.py 20')
        return
    sent, received, requests, connections, per_hour = found.groups()
    add('bytes per idle hour on the home (HTTP, both ways)', 'the two polls of user/meta/check every 3 s', 'kovalen',
        f'{float(per_hour):.3f} MB', f'{int(requests):,} polls in 20 min', None, '≤ 1.2 MB',
        f'{int(sent):,} bytes sent and {int(received):,} received in 20 minutes of virtual time, '
        f'{int(connections)} connections opened', 'python3 bench/app/idle_bytes.py 20 (headless, a counting proxy)')


def idle_rows():
    """Each screen left alone for KV_IDLE_MS (20 s) in the real window on xcb, against a scripted service that
    answers every poll with the same figures; the figures are per minute."""
    with Xvfb() as x:
        env = dict(os.environ, DISPLAY=x.display, QT_QPA_PLATFORM='xcb', XDG_RUNTIME_DIR=WORK)
        env.pop('WAYLAND_DISPLAY', None)
        out = subprocess.run([exe('bench/app/app_idle_screens_bench'), '--benchmark_format=json'], env=env,
                             capture_output=True, text=True, timeout=1800).stdout
    for b in json.loads(out)['benchmarks']:
        screen = b['name'].split('/')[1]
        if b.get('error_occurred'):
            add(f'idle, {screen} (window, xcb)', 'an idle Qt window', 'app_idle_screens_bench', '—', '0', None,
                '≤ 0.05 s CPU, ≤ 160 wakeups, 0 frames a minute', b.get('error_message', 'failed'),
                'bench/app/app_idle_screens_bench')
            continue
        add(f'idle, {screen} (window, xcb)', 'an idle Qt window', 'app_idle_screens_bench',
            f"{b['cpu_s_per_min']:.3f} s CPU, {b['wakeups_per_min']:.0f} wakeups, {b['frames_per_min']:.0f} frames "
            'a minute', '0', None, '≤ 0.05 s CPU, ≤ 160 wakeups, 0 frames a minute',
            f"frame timer ticks {b['ticks_per_min']:.0f} a minute; the app's own threads, the scripted service's "
            'left out', 'bench/app/app_idle_screens_bench (KV_IDLE_MS=20000 per screen)')


def idle_real_rows():
    out = subprocess.run([sys.executable, os.path.join(ROOT, 'bench/app/idle_real.py')], capture_output=True,
                         text=True, env=dict(os.environ, KV_BUILD=BUILD), cwd=ROOT, timeout=600).stdout
    found = re.findall(r'(\w+): ([\d.]+) s CPU, (\d+) wakeups, (\d+) images put \((\d+) pixels\) a minute', out)
    if not found:
        add('idle, the real client against the real service (xcb)', 'an idle Qt window', 'kovalen', '—', '0', None,
            '≤ 0.05 s CPU, ≤ 160 wakeups, 0 repaints a minute', 'idle_real.py gave no figures',
            'python3 bench/app/idle_real.py')
    for screen, cpu, wakeups, images, pixels in found:
        add(f'idle, {screen}, the real client against the real service (xcb)', 'an idle Qt window', 'kovalen',
            f'{float(cpu):.3f} s CPU, {wakeups} wakeups, {images} images put a minute', '0', None,
            '≤ 0.05 s CPU, ≤ 160 wakeups, 0 repaints a minute', f'{int(pixels):,} pixels put a minute',
            'python3 bench/app/idle_real.py (60 s after 8 s at rest)')


def add(work, anchor, ours, ours_figure, anchor_figure, ratio, goal, note, command):
    rows.append({'work': work, 'anchor': anchor, 'ours': ours, 'ours_figure': ours_figure,
                 'anchor_figure': anchor_figure, 'ratio': ratio, 'goal': goal, 'note': note, 'command': command})
    print(f'{work}: {ours_figure} against {anchor_figure}, ratio {fmt(ratio, "×") if ratio else "—"}; {note}',
          flush=True)


HEADER = '| Work | Anchor | Ours | Ratio (min / median / max) | Goal | Also | Command | Measured |'


def kept_rows(path):
    """The table's rows as the file holds them, by work: a run of some rows (KV_BENCH_ONLY) keeps the others
    with the date and machine they were measured on."""
    kept = {}
    try:
        lines = open(path).read().splitlines()
    except OSError:
        return kept
    header = next((i for i, line in enumerate(lines) if line.startswith('| Work |')), None)
    if header is None:
        return kept
    for line in lines[header + 2:]:
        if not line.startswith('| '):
            break
        kept[line.split(' | ')[0][2:]] = line
    return kept


def program(name):
    """A program by its file name; a benchmark or a description as it is."""
    return os.path.basename(name) if name.startswith('/') else name


def write(path, keep):
    cpu = next((l.split(':', 1)[1].strip() for l in open('/proc/cpuinfo') if l.startswith('model name')), '?')
    machine = f'{cpu}, {os.cpu_count()} processors, {platform.system()} {platform.release()}'
    measured = f'{time.strftime("%Y-%m-%d %H:%M UTC", time.gmtime())}, {machine}, {ROUNDS} × {RUNS} runs'
    table = kept_rows(path) if keep else {}
    for r in rows:
        ratio = fmt(r['ratio'], '×') if r['ratio'] else '—'
        table[r['work']] = (f"| {r['work']} | `{program(r['anchor'])}` {r['anchor_figure']} | "
                            f"`{program(r['ours'])}` {r['ours_figure']} | {ratio} | {r['goal']} | "
                            f"{r['note']} | `{r['command']}` | {measured} |")
    lines = ['# Performance', '',
             'Written by `scripts/bench` (do not edit by hand). Ratios are ours against the yardstick, per round of',
             'alternating runs, as min / median / max; times and memory are medians. A run of some of the rows',
             '(`KV_BENCH_ONLY`) writes those again and keeps the others as they were measured.', '',
             HEADER, '|---|---|---|---|---|---|---|---|']
    lines += table.values()
    lines += ['', 'The yardsticks are in `bench/anchors/`: `anchor_gui_splash` (QGuiApplication and QRasterWindow',
              'painting the splash JPEG at the window size), `anchor_widgets_splash` (the same with Qt Widgets),',
              '`anchor_line_quit` (a QGuiApplication that reads one line and quits) and `anchor_bare_server` (a bare',
              'cpp-httplib server answering the bytes the service answers). The first frame is the first image put to',
              'the X server, seen by `first_frame_hook.so` preloaded into both programs alike.', '']
    open(path, 'w').write('\n'.join(lines))


def allow_many_open_files():
    """The pollers' service and clients each hold one file per connection: where the bench may raise its hard
    limit (as root), both start with room for the largest step; elsewhere they have what this user has."""
    import resource
    soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
    wanted = 2 * POLLER_STEPS[-1]
    try:
        if hard != resource.RLIM_INFINITY and hard < wanted:
            resource.setrlimit(resource.RLIMIT_NOFILE, (wanted, wanted))
    except (ValueError, OSError):
        pass


def main():
    allow_many_open_files()
    only = os.environ.get('KV_BENCH_ONLY', 'start,headless,service,bytes,render,list,idle').split(',')
    try:
        for name, fn in [('start', start_rows), ('headless', headless_row), ('service', service_row),
                         ('service', lambda: service_row(10000)),
                         ('bytes', bytes_row), ('render', render_rows), ('list', list_rows), ('idle', idle_rows),
                         ('idle', idle_real_rows)]:
            if name in only:
                fn()
        write(os.path.join(ROOT, 'docs/performance.md'), keep='KV_BENCH_ONLY' in os.environ)
    finally:
        shutil.rmtree(WORK, ignore_errors=True)


if __name__ == '__main__':
    main()
