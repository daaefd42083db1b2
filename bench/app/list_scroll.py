# The student's waiting list with 20 and with 1,000 questions, each with a thumbnail of its own: render time of a
# frame while it scrolls (the driver's screenshot: painting plus PNG encoding) and the client's peak memory.
# Usage: python3 bench/app/list_scroll.py
import json, subprocess, sys, time, os, re, tempfile, shutil, sqlite3
B=os.path.abspath(os.environ.get('KV_BUILD', 'build/default'))
W=tempfile.mkdtemp(prefix='kv-bench-')
key='MemkeyabcdefghijklmnZ'; secret='AB12CD-EF34GH-IJ56KL-MN78OP-QR90S-TU12VW'
def distinct_thumbnails(db):
    # The seeded questions share one picture; a copy under a name of its own for each makes the client
    # download, decode and keep one per row, as a real list does.
    con=sqlite3.connect(db, timeout=30)
    files=db+'.files'
    for qid, thumb in con.execute("SELECT id, thumbPath FROM questions WHERE content LIKE 'Deneme sorusu %'").fetchall():
        own=thumb[:thumb.rfind('.')]+f'_{qid}.jpg'
        shutil.copyfile(os.path.join(files, thumb), os.path.join(files, own))
        con.execute('UPDATE questions SET thumbPath=? WHERE id=?', (own, qid))
    con.commit(); con.close()
def run(n):
    d=f'{W}/l{n}'; shutil.rmtree(d,ignore_errors=True); os.makedirs(d+'/data'); os.makedirs(d+'/tmp')
    svc=subprocess.Popen([B+'/service/kovalen-service','--port','0','--db',d+'/s.db','--seed','--seed-questions',str(n),'--consumer-key',key,'--consumer-secret',secret],stdout=subprocess.PIPE,stderr=subprocess.STDOUT,text=True)
    for line in svc.stdout:
        m=re.search(r'127\.0\.0\.1:(\d+)',line)
        if m: port=m.group(1); break
    distinct_thumbnails(d+'/s.db')
    json.dump({"apiUrl":f"http://127.0.0.1:{port}/api/","consumerKey":key,"consumerSecret":secret,"analyticsTrackingId":"x","pushAppId":"x","pushSenderId":"x"},open(d+'/settings.json','w'))
    cl=subprocess.Popen([B+'/app/kovalen','--headless','--drive','--settings',d+'/settings.json','--data-dir',d+'/data','--temp-dir',d+'/tmp'],stdin=subprocess.PIPE,stdout=subprocess.PIPE,stderr=subprocess.DEVNULL,text=True)
    def cmd(c):
        cl.stdin.write(json.dumps(c)+'\n'); cl.stdin.flush(); return json.loads(cl.stdout.readline())
    def hwm():
        return int(re.search(r'VmHWM:\s+(\d+)',open(f'/proc/{cl.pid}/status').read()).group(1))/1024
    cmd({"cmd":"advance","ms":1000})
    cmd({"cmd":"type","id":"telNoText","text":"5550000001"}); cmd({"cmd":"type","id":"sifreText","text":"ogrenci123"}); cmd({"cmd":"blur"})
    cmd({"cmd":"tap","id":"loginBtn"}); cmd({"cmd":"advance","ms":1500})
    cmd({"cmd":"tap","id":"soruSayisiGroup"}); cmd({"cmd":"advance","ms":2000})
    cmd({"cmd":"screenshot","path":d+'/first.png'})
    start=hwm()
    times=[]
    pages=(n+3)//20+1
    for i in range(pages*3):
        cmd({"cmd":"drag","x":360,"y":1100,"dx":0,"dy":-900,"ms":200,"steps":8})
        cmd({"cmd":"advance","ms":600})
        t=time.perf_counter(); cmd({"cmd":"screenshot","path":d+'/s.png'}); times.append(time.perf_counter()-t)
    end=hwm()
    times.sort()
    print(f"{n+3} questions: screenshot while scrolling median {1000*times[len(times)//2]:.1f} ms; peak RSS {start:.1f} -> {end:.1f} MB")
    cmd({"cmd":"quit"}); svc.terminate(); svc.wait()
run(17); run(997)
