"""A headless Chromium driven through its DevTools protocol, and the page server, for the web
build's tests. Only the calls the tests need: navigate, evaluate, click, keys, screenshots."""
import base64
import json
import os
import shutil
import socket
import subprocess
import tempfile
import time
import urllib.request
import zlib

import websocket  # Debian's python3-websocket

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


def free_port():
    with socket.socket() as s:
        s.bind(('127.0.0.1', 0))
        return s.getsockname()[1]


class Server:
    """platform/web/serve.py on a free port of 127.0.0.1, for the life of the object."""

    def __init__(self, site):
        self.port = free_port()
        self.proc = subprocess.Popen(
            ['python3', os.path.join(ROOT, 'platform/web/serve.py'), site, '--port', str(self.port)],
            stdout=subprocess.PIPE, text=True)
        line = self.proc.stdout.readline()
        if 'http://127.0.0.1:' not in line:
            raise RuntimeError('the server did not start: ' + line)
        self.url = f'http://127.0.0.1:{self.port}/'

    def close(self):
        self.proc.terminate()
        self.proc.wait(timeout=10)


class Browser:
    """One headless Chromium with one page."""

    def __init__(self, width=800, height=600):
        exe = shutil.which('chromium') or shutil.which('chromium-browser')
        if not exe:
            raise RuntimeError('no chromium on PATH')
        self.profile = tempfile.mkdtemp(prefix='zelt-chromium-')
        port = free_port()
        args = [exe, '--headless=new', f'--remote-debugging-port={port}',
                f'--user-data-dir={self.profile}', f'--window-size={width},{height}',
                '--autoplay-policy=no-user-gesture-required', '--disable-background-networking',
                '--disable-component-update', '--disable-sync', '--no-first-run',
                '--no-default-browser-check', '--mute-audio', 'about:blank']
        if os.geteuid() == 0:
            args.insert(1, '--no-sandbox')
        self.proc = subprocess.Popen(args, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        deadline = time.time() + 30
        while True:
            try:
                with urllib.request.urlopen(f'http://127.0.0.1:{port}/json/list', timeout=2) as r:
                    pages = [t for t in json.load(r) if t['type'] == 'page']
                if pages:
                    break
            except OSError:
                pass
            if time.time() > deadline:
                raise RuntimeError('chromium did not open its DevTools port')
            time.sleep(0.2)
        self.ws = websocket.create_connection(pages[0]['webSocketDebuggerUrl'], timeout=60,
                                              suppress_origin=True)
        self.next_id = 0
        self.console = []
        self.call('Page.enable')
        self.call('Runtime.enable')
        self.call('Emulation.setDeviceMetricsOverride', width=width, height=height,
                  deviceScaleFactor=1, mobile=False)

    def call(self, method, **params):
        self.next_id += 1
        self.ws.send(json.dumps({'id': self.next_id, 'method': method, 'params': params}))
        while True:
            msg = json.loads(self.ws.recv())
            if msg.get('id') == self.next_id:
                if 'error' in msg:
                    raise RuntimeError(f'{method}: {msg["error"]}')
                return msg.get('result', {})
            if msg.get('method') == 'Runtime.consoleAPICalled':
                self.console.append(' '.join(str(a.get('value', a.get('description', '')))
                                             for a in msg['params']['args']))

    def eval(self, expression):
        r = self.call('Runtime.evaluate', expression=expression, returnByValue=True,
                      awaitPromise=True)
        if 'exceptionDetails' in r:
            raise RuntimeError(f'{expression}: {r["exceptionDetails"]}')
        return r['result'].get('value')

    def wait_for(self, expression, timeout, step=0.25):
        """Waits until the expression is truthy and returns its value; None after the timeout."""
        deadline = time.time() + timeout
        while time.time() < deadline:
            value = self.eval(expression)
            if value:
                return value
            time.sleep(step)
        return None

    def open(self, url):
        self.call('Page.navigate', url=url)
        return self.wait_for('document.readyState === "complete"', 30)

    def click(self, selector):
        """A real mouse click in the middle of the element: a user's gesture for the page."""
        box = self.eval(f'(() => {{ const r = document.querySelector("{selector}")'
                        '.getBoundingClientRect(); return [r.x + r.width / 2, r.y + r.height / 2]; })()')
        for kind in ('mousePressed', 'mouseReleased'):
            self.call('Input.dispatchMouseEvent', type=kind, x=box[0], y=box[1], button='left',
                      clickCount=1)

    def key(self, key, code, keycode):
        for kind in ('keyDown', 'keyUp'):
            self.call('Input.dispatchKeyEvent', type=kind, key=key, code=code,
                      windowsVirtualKeyCode=keycode, nativeVirtualKeyCode=keycode)

    def screenshot(self):
        """The page as (width, height, rgb bytes)."""
        data = base64.b64decode(self.call('Page.captureScreenshot', format='png')['data'])
        return decode_png(data)

    def close(self):
        try:
            self.ws.close()
        finally:
            self.proc.terminate()
            try:
                self.proc.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self.proc.kill()
            shutil.rmtree(self.profile, ignore_errors=True)


def decode_png(data):
    """8-bit RGB, RGBA or indexed PNG, not interlaced, into (width, height, rgb bytes)."""
    assert data[:8] == b'\x89PNG\r\n\x1a\n', 'not a PNG'
    at, idat, palette = 8, b'', None
    while at < len(data):
        length = int.from_bytes(data[at:at + 4], 'big')
        kind, body = data[at + 4:at + 8], data[at + 8:at + 8 + length]
        at += 12 + length
        if kind == b'IHDR':
            width, height = int.from_bytes(body[0:4], 'big'), int.from_bytes(body[4:8], 'big')
            depth, colour, interlace = body[8], body[9], body[12]
            assert depth == 8 and interlace == 0, 'only 8-bit, non-interlaced PNG'
        elif kind == b'PLTE':
            palette = body
        elif kind == b'IDAT':
            idat += body
    channels = {2: 3, 6: 4, 3: 1}[colour]
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, prev = [], bytearray(stride)
    for y in range(height):
        f, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - channels] if i >= channels else 0
            b = prev[i]
            c = prev[i - channels] if i >= channels else 0
            if f == 1:
                line[i] = (line[i] + a) & 255
            elif f == 2:
                line[i] = (line[i] + b) & 255
            elif f == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif f == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(bytes(line))
        prev = line
    pixels = b''.join(rows)
    if colour == 3:
        return width, height, pixels, palette  # pens and their palette
    if channels == 4:
        pixels = bytes(b for i in range(0, len(pixels), 4) for b in pixels[i:i + 3])
    return width, height, pixels
