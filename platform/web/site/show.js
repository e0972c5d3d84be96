// The show page: loads the show's program and its data, starts it from the button (sound
// needs a user's gesture), shows what the program prints, a status line polled from the
// program (frames per second, the music being heard, the waits for the music), fullscreen on F
// or the button, and says when the show has ended. window.zeltPage holds the same values for
// whoever drives the page (the browser tests).
'use strict';
(function () {
  const show = document.body.dataset.show;
  const params = new URLSearchParams(location.search);
  const $ = (id) => document.getElementById(id);
  const page = window.zeltPage = {
    show, ready: false, started: false, ended: false, exitStatus: null, aborted: null,
    lines: [], fps: 0, videoFps: 0, drawnFrames: 0, audio: 'none', music: null,
  };

  function print(text) {
    page.lines.push(text);
    $('output').textContent += text + '\n';
    $('output').scrollTop = $('output').scrollHeight;
  }

  function position(word) {
    return word < 0 ? null : { order: word >>> 16, row: word & 0xffff };
  }

  let last = null, words = 0;
  function poll() {
    if (!page.started || page.ended) return;
    const now = performance.now();
    const video = Module._zelt_page_video_frames(), drawn = Module._zelt_page_drawn_frames();
    if (last && now > last.t) {
      page.videoFps = (video - last.video) * 1000 / (now - last.t);
      page.fps = (drawn - last.drawn) * 1000 / (now - last.t);
    }
    last = { t: now, video, drawn };
    page.drawnFrames = drawn;
    Module._zelt_page_music(words);
    const w = Module.HEAP32.subarray(words >> 2, (words >> 2) + 6);
    page.music = {
      playing: ['stopped', 'device', 'silent', 'lock-step'][w[0]] || 'stopped',
      heard: position(w[1]), ended: w[1] === -2, waitingFor: position(w[2]),
      waitsEnded: w[3], lastWaitFor: position(w[4]), lastWaitHeard: position(w[5]),
    };
    const ctx = Module.SDL2 && Module.SDL2.audioContext;
    page.audio = ctx ? ctx.state : 'none';
    const m = page.music, heard = m.ended ? 'end' : m.heard ? `${m.heard.order}/${m.heard.row}` : '-';
    $('status').textContent = `${page.fps.toFixed(1)} frames per second` +
      ` | music ${m.playing}, at ${heard}` +
      (m.waitingFor ? `, waiting for ${m.waitingFor.order}/${m.waitingFor.row}` : '') +
      ` | waits ended ${m.waitsEnded} | audio ${page.audio}`;
  }

  function finish(status) {
    if (page.ended) return;
    page.ended = true;
    page.exitStatus = status;
    $('overlay').classList.remove('hidden');
    $('start').hidden = true;
    $('message').textContent = 'The show has ended.\n\n' + page.lines.join('\n');
    $('status').textContent = `ended (exit status ${status})`;
  }

  function fullscreen() {
    if (document.fullscreenElement) document.exitFullscreen();
    else $('stage').requestFullscreen().catch(() => {});
  }

  function start() {
    if (!page.ready || page.started) return;
    // ?without=Data/Name leaves a file out of the package: the show then meets a missing
    // data file, as on the desktop.
    for (const name of params.getAll('without')) {
      try { FS.unlink('/' + name.replace(/^\/+/, '')); } catch (e) { print(`(no ${name} to leave out)`); }
    }
    page.started = true;
    $('overlay').classList.add('hidden');
    $('canvas').focus();
    words = Module._malloc(24);
    setInterval(poll, 500);
    Module.callMain([]);
  }

  window.Module = {
    canvas: $('canvas'),
    print,
    printErr(text) { print(text); console.warn(text); },
    setStatus(text) { if (!page.started && text) $('start').textContent = text; },
    onRuntimeInitialized() {
      page.ready = true;
      $('start').disabled = false;
      $('start').textContent = 'Start';
    },
    onExit: finish,
    onAbort(what) {
      page.aborted = String(what);
      finish('aborted: ' + what);
    },
  };

  $('start').addEventListener('click', start);
  $('fullscreen').addEventListener('click', fullscreen);
  document.addEventListener('keydown', (e) => {
    if ((e.key === 'f' || e.key === 'F') && !e.altKey && !e.ctrlKey && !e.metaKey) fullscreen();
  });
})();
