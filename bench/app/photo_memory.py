# Peak memory of the client (headless, driven) without a photo, with a 12 MP photo in the new-question frame, and in the preview.
# Usage: KV_PHOTO=camera.jpg python3 bench/app/photo_memory.py   (from the project root, after a build)
import json, subprocess, sys, time, os, re, tempfile
B=os.path.abspath(os.environ.get('KV_BUILD', 'build/default'))
W=tempfile.mkdtemp(prefix='kv-bench-')
key='MemkeyabcdefghijklmnZ'; secret='AB12CD-EF34GH-IJ56KL-MN78OP-QR90S-TU12VW'
svc=subprocess.Popen([B+'/service/kovalen-service','--port','0','--db',W + '/s.db','--seed','--dev','--consumer-key',key,'--consumer-secret',secret],stdout=subprocess.PIPE,stderr=subprocess.STDOUT,text=True)
port=None
for line in svc.stdout:
    m=re.search(r'127\.0\.0\.1:(\d+)',line)
    if m: port=m.group(1); break
json.dump({"apiUrl":f"http://127.0.0.1:{port}/api/","consumerKey":key,"consumerSecret":secret,"analyticsTrackingId":"x","pushAppId":"x","pushSenderId":"x"},open(W + '/settings.json','w'))
os.makedirs(W + '/data',exist_ok=True); os.makedirs(W + '/tmp',exist_ok=True)
cl=subprocess.Popen([B+'/app/kovalen','--headless','--drive','--settings',W + '/settings.json','--data-dir',W + '/data','--temp-dir',W + '/tmp'],stdin=subprocess.PIPE,stdout=subprocess.PIPE,stderr=subprocess.DEVNULL,text=True)
def cmd(c):
    cl.stdin.write(json.dumps(c)+'\n'); cl.stdin.flush(); return json.loads(cl.stdout.readline())
def hwm():
    s=open(f'/proc/{cl.pid}/status').read(); return int(re.search(r'VmHWM:\s+(\d+)',s).group(1))/1024
cmd({"cmd":"advance","ms":1000})
cmd({"cmd":"type","id":"telNoText","text":"5550000001"}); cmd({"cmd":"type","id":"sifreText","text":"ogrenci123"}); cmd({"cmd":"blur"})
cmd({"cmd":"tap","id":"loginBtn"}); cmd({"cmd":"advance","ms":1500})
cmd({"cmd":"tap","id":"yanMenuBtn"}); cmd({"cmd":"advance","ms":400}); cmd({"cmd":"tap","id":"soruYollaBtn"}); cmd({"cmd":"advance","ms":800})
print('scene', cmd({"cmd":"state"})['scene'])
cmd({"cmd":"screenshot","path":W + "/a.png"}); cmd({"cmd":"screenshot","path":W + "/a.png"})
base=hwm()
cmd({"cmd":"tap","id":"fotoCerceve"}); cmd({"cmd":"alert","button":"Kameradan"})
print(cmd({"cmd":"camera","result":"completed","source":os.path.abspath(os.environ.get('KV_PHOTO', 'photo12mp.jpg'))}))
cmd({"cmd":"advance","ms":300}); cmd({"cmd":"screenshot","path":W + "/b.png"})
frame=hwm()
cmd({"cmd":"tap","id":"fotoCerceve"}); cmd({"cmd":"advance","ms":800}); print('scene', cmd({"cmd":"state"})['scene'])
cmd({"cmd":"screenshot","path":W + "/c.png"})
prev=hwm()
print(f"peak RSS MB: without photo {base:.1f}, photo in frame {frame:.1f} (+{frame-base:.1f}), preview {prev:.1f} (+{prev-base:.1f})")
cmd({"cmd":"quit"}); svc.terminate(); svc.wait()
