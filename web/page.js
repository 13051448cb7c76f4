// web/page.js -- the page's half of the program: loading, errors and the end line, the canvas as
// large and as sharp as the window allows, full screen, the offline worker
(function () {
  'use strict';
  var stage = document.getElementById('stage');
  var canvas = document.getElementById('canvas');
  var status = document.getElementById('status');
  var again = document.getElementById('again');
  var fullscreen = document.getElementById('fullscreen');
  var turn = document.getElementById('turn');
  var failed = false;
  var running = false;
  window.gameExitCode = undefined;

  // The names the files were published under (each carries its content's hash); filled in when
  // the site is put together. A name not listed is used as it is.
  var FILES = {};
  function file(name) { return FILES[name] || name; }

  function say(text, isError) {
    status.textContent = text;
    status.className = isError ? 'error' : '';
  }
  function fail(text) {
    if (failed) return;
    failed = true;
    running = false;
    document.title = 'ヌビラテオ';
    canvas.classList.add('waiting');
    say(text, true);
    again.textContent = '再読み込み';
    again.style.display = 'inline-block';
    layout();
  }

  // ---- size and sharpness --------------------------------------------------------------------
  // The canvas takes the largest 4:3 rectangle the window holds, chosen in device pixels. When a
  // whole factor fills at least 95% of the limiting side, every game pixel is an exact N x N
  // block; otherwise the program draws N x N blocks at the next whole factor up and the browser
  // smooths that down to the size, so every game pixel keeps the same weight.
  var GAME_W = 640, GAME_H = 480;
  var EXACT_SHARE = 0.95;
  var observed = null;  // the viewport in device pixels, as the browser's layout has it

  function choose(width, height) {
    var fit = Math.min(width / GAME_W, height / GAME_H);
    var whole = Math.floor(fit);
    if (whole >= 1 && whole >= EXACT_SHARE * fit) {
      return {draw: whole, width: GAME_W * whole, height: GAME_H * whole, exact: true};
    }
    var unit = Math.max(1, Math.floor(Math.min(width / 4, height / 3)));  // 4:3 in whole pixels
    return {draw: Math.max(1, Math.ceil(fit)), width: 4 * unit, height: 3 * unit, exact: false};
  }

  // The browser's own count where it has one that fits the ratio (a zoom emulated by developer
  // tools can leave it in CSS pixels), else the CSS size times the ratio.
  function deviceViewport() {
    var ratio = window.devicePixelRatio || 1;
    var width = Math.round(stage.clientWidth * ratio), height = Math.round(stage.clientHeight * ratio);
    if (observed && Math.abs(observed.width - width) <= 1 && Math.abs(observed.height - height) <= 1) return observed;
    return {width: width, height: height};
  }

  // Browsers lay boxes out in fixed steps (1/64 CSS px in Chromium): a canvas placed or sized
  // between two steps (1280 device pixels at a ratio of 3 are 426.67 CSS px) is resampled on
  // its way to the screen, and blocks come out a pixel off. So the canvas is laid out at its
  // size in device pixels, a whole number of CSS pixels, and scaled down by the ratio, which
  // stays exact; and its corner is moved by up to a few device pixels to a place that is a whole
  // number of steps.
  var LAYOUT_STEPS = 64;
  function exactPlace(devicePixels, ratio) {
    for (var shift = 0; shift <= 8 && shift <= devicePixels; ++shift) {
      var steps = (devicePixels - shift) * LAYOUT_STEPS / ratio;
      if (Math.abs(steps - Math.round(steps)) < 1e-6) return devicePixels - shift;
    }
    return devicePixels;
  }

  var laidOutRatio = 0;
  function layout() {
    var ratio = window.devicePixelRatio || 1;
    laidOutRatio = ratio;
    var room = deviceViewport();
    var c = choose(room.width, room.height);
    // Whole device pixels from the corner, so each block starts on a device pixel, and a place
    // the browser's layout can hold exactly (below).
    var left = exactPlace(Math.floor((room.width - c.width) / 2), ratio);
    var top = exactPlace(Math.floor((room.height - c.height) / 2), ratio);
    canvas.style.left = left / ratio + 'px';
    canvas.style.top = top / ratio + 'px';
    canvas.style.width = c.width + 'px';
    canvas.style.height = c.height + 'px';
    canvas.style.transform = ratio === 1 ? '' : 'scale(' + 1 / ratio + ')';
    canvas.style.imageRendering = c.exact ? 'pixelated' : 'auto';
    if (window.Module) window.Module.drawScale = c.draw;
    window.gameLayout = {left: left, top: top, width: c.width, height: c.height, draw: c.draw, exact: c.exact};
    // A phone held upright leaves the picture small: suggest turning it.
    var portrait = stage.clientHeight > stage.clientWidth;
    turn.hidden = !(running && portrait && c.width / ratio < 560);
  }

  function observeSize() {
    if (typeof ResizeObserver !== 'function') return;
    var watcher = new ResizeObserver(function (entries) {
      var entry = entries[entries.length - 1];
      var box = entry.devicePixelContentBoxSize && entry.devicePixelContentBoxSize[0];
      observed = box ? {width: box.inlineSize, height: box.blockSize} : null;
      layout();
    });
    try {
      watcher.observe(stage, {box: 'device-pixel-content-box'});
    } catch (e) {
      watcher.observe(stage);
    }
  }
  // A new device pixel ratio (browser zoom, another screen) need not change the CSS size at all.
  function watchRatio() {
    if (typeof window.matchMedia !== 'function') return;
    var query = window.matchMedia('(resolution: ' + (window.devicePixelRatio || 1) + 'dppx)');
    var changed = function () {
      query.removeEventListener('change', changed);
      layout();
      watchRatio();
    };
    query.addEventListener('change', changed);
  }
  window.addEventListener('resize', layout);
  observeSize();
  watchRatio();
  layout();

  // ---- full screen -------------------------------------------------------------------------
  // On a phone it also asks for landscape, where the browser allows it; a refusal changes nothing.
  function toggleFullscreen() {
    if (document.fullscreenElement) {
      document.exitFullscreen().catch(function () {});
      return;
    }
    document.documentElement.requestFullscreen({navigationUI: 'hide'}).then(function () {
      if (screen.orientation && typeof screen.orientation.lock === 'function') {
        return screen.orientation.lock('landscape');
      }
    }).catch(function () {});
  }
  if (document.fullscreenEnabled && typeof document.documentElement.requestFullscreen === 'function') {
    fullscreen.hidden = false;
    fullscreen.addEventListener('click', function () {
      toggleFullscreen();
      if (running) canvas.focus();
    });
    document.addEventListener('fullscreenchange', function () {
      fullscreen.textContent = document.fullscreenElement ? '全画面を終了' : '全画面';
    });
    document.addEventListener('keydown', function (e) {
      if (e.code !== 'KeyF' || e.repeat || e.ctrlKey || e.altKey || e.metaKey) return;
      toggleFullscreen();
    });
  }

  canvas.addEventListener('contextmenu', function (e) { e.preventDefault(); });
  again.addEventListener('click', function () { location.reload(); });

  // ---- offline: a worker keeps this build's files ------------------------------------------
  if ('serviceWorker' in navigator && window.isSecureContext) {
    // A worker already there is asked to look for a new build at once, not when the browser
    // next gets round to it.
    navigator.serviceWorker.register('sw.js').then(function (registration) {
      return registration.update();
    }).catch(function () {});
  }

  if (typeof WebAssembly !== 'object' || typeof WebAssembly.instantiate !== 'function') {
    fail('このブラウザーは WebAssembly に対応していないため、ゲームを遊べません。');
    return;
  }

  // The pack's loader reports a failed download by throwing from its request handler.
  window.addEventListener('error', function (e) {
    var text = String(e.message || '');
    if (text.indexOf(file('nubirateo.data')) >= 0) fail('ファイルを読み込めませんでした：nubirateo.data');
    else fail('エラーが起きました：' + (text || '不明なエラー'));
  });

  window.Module = {
    canvas: canvas,
    drawScale: window.gameLayout.draw,
    // Asked by the program at every paint: a ratio that changed without an event to say so
    // (nothing on the page was drawn meanwhile) is caught within a tick.
    currentDrawScale: function () {
      if ((window.devicePixelRatio || 1) !== laidOutRatio) layout();
      return window.Module.drawScale;
    },
    loadStart: performance.now(),
    locateFile: function (path) { return file(path); },
    setStatus: function (text) {
      if (failed || !text) return;
      var m = /\((\d+)\/(\d+)\)/.exec(text);
      say(m ? '読み込み中… ' + Math.floor(100 * m[1] / m[2]) + '%' : '読み込み中…');
    },
    onFirstFrame: function () {
      window.firstFrameTime = performance.now();
      running = true;
      canvas.classList.remove('waiting');
      say('');
      layout();
      canvas.focus();
    },
    onGameEnded: function (code) {
      window.gameExitCode = code;
      running = false;
      canvas.classList.add('waiting');
      say('ゲームは終了しました。');
      again.style.display = 'inline-block';
      layout();
      again.focus();
    },
    // The runtime gives up: most often the .wasm could not be fetched or compiled.
    onAbort: function (what) {
      if (/wasm/.test(String(what))) fail('ファイルを読み込めませんでした：nubirateo.wasm');
      else fail('エラーが起きました：' + what);
    },
    printErr: function (text) { console.error(text); },
    print: function (text) { console.log(text); }
  };

  function load(name, next) {
    var script = document.createElement('script');
    script.src = file(name);
    script.onload = next || null;
    script.onerror = function () { fail('ファイルを読み込めませんでした：' + name); };
    document.body.appendChild(script);
  }
  // The pack first: it registers itself with Module before the program starts.
  load('nubirateo-data.js', function () { load('nubirateo.js'); });
})();
