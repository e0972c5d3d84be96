#!/usr/bin/python3
"""The web build's tests in headless Chromium: each show page from the local server (started,
drawn, changing, its music heard and advancing, a wait for a music position ending, Esc ending
it cleanly), a data file missing from the package (the desktop program's own message on the
page), and the benchmark page (its frame against the desktop viewer's frame for the same scene
time; its time per frame beside the desktop's).

    run_tests.py [--site build-web/site] [--native build]

Needs the web build (scripts/web --build-only) and the desktop build's shows, zelt-view and
programs. Prints one line per check and ends with 'N passed, N failed'."""
import argparse
import base64
import os
import re
import shutil
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from browser import ROOT, Browser, Server, decode_png  # noqa: E402

WIDTH, HEIGHT = 800, 600
# The first waits of the shows' scripts come a little over two minutes in.
WAIT_TIMEOUT = 240

results = []
lock = threading.Lock()


def check(name, ok, detail=''):
    with lock:
        results.append((name, bool(ok)))
        print(f'{"PASS" if ok else "FAIL"} {name}' + (f': {detail}' if detail else ''), flush=True)
    return ok


def stage_shot(b):
    """The stage (the canvas's box) as rgb bytes."""
    box = b.eval('(() => { const r = document.getElementById("stage").getBoundingClientRect();'
                 ' return [r.x, r.y, r.width, r.height]; })()')
    x, y, w, h = (int(v) for v in box)
    data = b.call('Page.captureScreenshot', format='png',
                  clip={'x': x, 'y': y, 'width': w, 'height': h, 'scale': 1})['data']
    return decode_png(base64.b64decode(data))


def lit_share(shot):
    w, h, px = shot
    lit = sum(1 for i in range(0, len(px), 3) if px[i] > 24 or px[i + 1] > 24 or px[i + 2] > 24)
    return lit / (w * h)


def changed_share(a, b):
    pa, pb = a[2], b[2]
    if len(pa) != len(pb):
        return 1.0
    diff = sum(1 for i in range(0, len(pa), 3) if pa[i:i + 3] != pb[i:i + 3])
    return diff / (len(pa) // 3)


def position_word(p):
    return -1 if p is None else p['order'] << 16 | p['row']


def show_session(url, show):
    b = Browser(WIDTH, HEIGHT)
    try:
        b.open(url + show + '.html')
        if not check(f'{show}: page loads its program and data',
                     b.wait_for('window.zeltPage && zeltPage.ready', 60)):
            return
        b.click('#start')
        drawing = b.wait_for('zeltPage.drawnFrames > 25 && zeltPage.music && zeltPage.music.heard', 60)
        if not check(f'{show}: starts from the button, draws frames, plays music', drawing,
                     b.eval('JSON.stringify(zeltPage.music) + " " + zeltPage.lines.join("|")')):
            return
        time.sleep(2)
        first = stage_shot(b)
        time.sleep(1)
        second = stage_shot(b)
        lit = lit_share(second)
        check(f'{show}: canvas drawn', lit > 0.01, f'{lit:.1%} of the stage lit')
        moved = changed_share(first, second)
        check(f'{show}: canvas changes in a second', moved > 0.002, f'{moved:.1%} of the pixels changed')
        check(f'{show}: audio context running', b.eval('zeltPage.audio') == 'running',
              b.eval('zeltPage.audio'))
        fps = b.eval('zeltPage.fps')
        check(f'{show}: frame rate reported', fps > 5, f'{fps:.1f} frames per second drawn')
        heard0 = position_word(b.eval('zeltPage.music.heard'))
        time.sleep(2)
        heard1 = position_word(b.eval('zeltPage.music.heard'))
        check(f'{show}: music position advances', heard1 > heard0,
              f'{heard0 >> 16}/{heard0 & 0xffff} then {heard1 >> 16}/{heard1 & 0xffff}')
        ended = b.wait_for('zeltPage.music && zeltPage.music.waitsEnded > 0 && zeltPage.music', WAIT_TIMEOUT, 1)
        if check(f'{show}: a wait for a music position ends', ended,
                 'no wait ended' if not ended else
                 f'waited for {ended["lastWaitFor"]}, heard {ended["lastWaitHeard"]}'):
            target, heard = position_word(ended['lastWaitFor']), position_word(ended['lastWaitHeard'])
            # Heard at or past the target, and no more than a couple of rows later (the page is
            # polled once a video frame).
            late_rows = (heard & 0xffff) - (target & 0xffff) if heard >> 16 == target >> 16 else None
            check(f'{show}: the wait ends on its row', heard >= target and (
                late_rows is not None and late_rows <= 2 or heard >> 16 == (target >> 16) + 1 and
                heard & 0xffff <= 1), f'target {target:#x}, heard {heard:#x}')
        b.key('Escape', 'Escape', 27)
        done = b.wait_for('zeltPage.ended', 30)
        lines = b.eval('zeltPage.lines')
        rate_line = [l for l in lines if l.startswith('---- Average Frame Rate: ')]
        check(f'{show}: Esc ends the show cleanly', done and b.eval('zeltPage.exitStatus') == 0
              and rate_line and float(rate_line[-1].split(':')[1]) > 0, ' | '.join(lines))
        message = b.eval('document.getElementById("message").textContent')
        check(f'{show}: the page says the show has ended', 'The show has ended.' in message, message[:60])
    finally:
        b.close()


def desktop_lines(native, show, missing):
    """What the desktop program prints with `missing` taken out of a copy of its folder."""
    folder = tempfile.mkdtemp(prefix='zelt-missing-')
    try:
        shutil.copytree(os.path.join(native, 'shows', show), os.path.join(folder, show), symlinks=True)
        os.remove(os.path.join(folder, show, missing))
        env = dict(os.environ, SDL_VIDEODRIVER='dummy', SDL_AUDIODRIVER='dummy')
        out = subprocess.run(['./' + show], cwd=os.path.join(folder, show), env=env, timeout=120,
                             stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True).stdout
        return out.splitlines()
    finally:
        shutil.rmtree(folder, ignore_errors=True)


def same_folder(lines):
    """The lines with the folder of a "Go to: <folder>/Data" line put aside."""
    return [re.sub(r'^Go to: .*/Data\b', 'Go to: <folder>/Data', line) for line in lines]


def missing_file(url, native):
    show, missing = 'karvelle', 'Data/Compatible_640x512.palette'
    expected = desktop_lines(native, show, missing)
    b = Browser(WIDTH, HEIGHT)
    try:
        b.open(f'{url}{show}.html?without={missing}')
        b.wait_for('window.zeltPage && zeltPage.ready', 60)
        b.click('#start')
        b.wait_for('zeltPage.ended', 60)
        lines = b.eval('zeltPage.lines')
        message = b.eval('document.getElementById("message").textContent')
        # The "Go to:" line names the folder the show looked in, which is the page's own.
        lines, expected = same_folder(lines), same_folder(expected)
        message = '\n'.join(same_folder(message.splitlines()))
        check('missing data file: the desktop\'s message, on the page',
              lines == expected and expected and all(l in message for l in expected),
              f'page {lines}, desktop {expected}')
    finally:
        b.close()


def benchmark(url, native):
    b = Browser(WIDTH, HEIGHT)
    try:
        b.open(url + 'bench.html')
        done = b.wait_for('zeltBench.done && zeltBench.web', 120)
        if not check('benchmark page measures the scene', done, ' | '.join(b.eval('zeltBench.lines') or [])):
            return
        web, desk = b.eval('zeltBench.web'), b.eval('zeltBench.native')
        check('benchmark page shows the desktop figure beside its own', desk and b.eval('zeltBench.ratio'),
              f'web {web["msPerFrame"]:.3f} ms, desktop {desk and desk["msPerFrame"]:.3f} ms per frame'
              f' at {web["width"]}x{web["height"]}, ratio {b.eval("zeltBench.ratio") or 0:.2f}')
        moment = b.eval('zeltBench.moment()')
        pens = base64.b64decode(moment['pens'])
        rgb = base64.b64decode(moment['rgb'])
        # The desktop scene viewer's frame of the same scene at the same time.
        out = tempfile.mkdtemp(prefix='zelt-frame-')
        try:
            png = os.path.join(out, 'frame.png')
            subprocess.run([os.path.join(native, 'tools/zelt-view/zelt-view'), '-t', str(web['momentSeconds']),
                            '-w', str(web['width']), '-o', png, web['scene'], web['scene'].replace('.zelt', '.palette')],
                           cwd=os.path.join(native, 'shows/karvelle'), check=True, stdout=subprocess.DEVNULL)
            w, h, ref_pens, ref_palette = decode_png(open(png, 'rb').read())
        finally:
            shutil.rmtree(out, ignore_errors=True)
        same = sum(1 for a, c in zip(pens, ref_pens) if a == c) / max(len(ref_pens), 1)
        lit = sum(1 for c in ref_pens if c != ref_pens[0]) / max(len(ref_pens), 1)
        check('benchmark frame matches the desktop viewer\'s frame',
              (w, h) == (moment['width'], moment['height']) and rgb == ref_palette[:768]
              and same >= 0.995 and lit > 0.05,
              f'{same:.2%} of {w}x{h} pens equal, palette {"equal" if rgb == ref_palette[:768] else "differs"}')
    finally:
        b.close()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--site', default=os.path.join(ROOT, 'build-web/site'))
    parser.add_argument('--native', default=os.path.join(ROOT, 'build'))
    args = parser.parse_args()
    server = Server(args.site)
    t0 = time.time()
    try:
        shows = [threading.Thread(target=show_session, args=(server.url, s)) for s in ('karvelle', 'tolmenn')]
        for t in shows:
            t.start()
        missing_file(server.url, args.native)
        benchmark(server.url, args.native)
        for t in shows:
            t.join()
    finally:
        server.close()
    passed = sum(1 for _, ok in results if ok)
    print(f'browser tests took {time.time() - t0:.0f} s')
    print(f'{passed} passed, {len(results) - passed} failed')
    return 0 if results and passed == len(results) else 1


if __name__ == '__main__':
    sys.exit(main())
