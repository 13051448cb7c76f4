// web/page.js -- the page's half of the program: loading (every file checked against its hash),
// errors and the end line, the canvas as large and as sharp as the window allows, full screen,
// the offline worker
(function () {
  'use strict';
  var watch = window.nubirateoPage;   // web/watch.js: the error screen
  if (!watch || watch.failed) return;
  watch.started = true;
  var stage = document.getElementById('stage');
  var canvas = document.getElementById('canvas');
  var status = document.getElementById('status');
  var again = document.getElementById('again');
  var fullscreen = document.getElementById('fullscreen');
  var turn = document.getElementById('turn');
  var heading = document.getElementById('name');
  var running = false;
  window.gameExitCode = undefined;

  // The files whose names carry their content's hash: logical name -> [published name, SHA-256
  // (base64), size in bytes]. Filled in when the site is put together.
  var FILES = {};
  function file(name) { return FILES[name] ? FILES[name][0] : name; }
  watch.files = Object.keys(FILES).map(function (name) { return FILES[name][0]; });

  function say(text, isError) {
    status.textContent = text;
    status.className = isError ? 'error' : '';
  }
  function fail(text, action) {
    running = false;
    watch.fail(text, action);
  }
  watch.onFail = function () { layout(); };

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
  var SHIFT_MOST = 8;
  // Towards the corner first; never below `least` (the button's strip), then away from it.
  function exactPlace(devicePixels, ratio, least, most) {
    var exact = function (at) {
      var steps = at * LAYOUT_STEPS / ratio;
      return Math.abs(steps - Math.round(steps)) < 1e-6;
    };
    for (var shift = 0; shift <= SHIFT_MOST; ++shift) {
      if (devicePixels - shift >= least && exact(devicePixels - shift)) return devicePixels - shift;
    }
    for (shift = 1; shift <= SHIFT_MOST && devicePixels + shift <= most; ++shift) {
      if (exact(devicePixels + shift)) return devicePixels + shift;
    }
    return devicePixels;
  }

  // The full-screen button sits in the top right corner and never on the canvas: in the band
  // beside the canvas or above it where one is wide enough, else in a strip the canvas leaves
  // free at the top (a 4:3 window, full screen on a 4:3 or 5:4 monitor). In device pixels, the
  // room the button takes from the corner, with a gap of 2 CSS pixels; none when it is hidden.
  var BUTTON_GAP = 2;
  function buttonRoom(ratio) {
    if (fullscreen.hidden) return null;
    var r = fullscreen.getBoundingClientRect(), s = stage.getBoundingClientRect();
    return {width: Math.ceil((s.right - r.left + BUTTON_GAP) * ratio),
            height: Math.ceil((r.bottom - s.top + BUTTON_GAP) * ratio)};
  }

  var laidOutRatio = 0;
  function layout() {
    var ratio = window.devicePixelRatio || 1;
    laidOutRatio = ratio;
    var room = deviceViewport();
    var c = choose(room.width, room.height);
    // Whole device pixels from the corner, so each block starts on a device pixel, and a place
    // the browser's layout can hold exactly (below).
    var left = Math.floor((room.width - c.width) / 2);
    var top = Math.floor((room.height - c.height) / 2);
    var strip = 0, leftMost = room.width - c.width;
    var button = buttonRoom(ratio);
    if (button && room.width - (left + c.width) >= button.width) {
      leftMost -= button.width;                      // beside the canvas
    } else if (button) {
      strip = button.height;                         // above it, shrunk where the band is too low
      if (room.height - c.height < 2 * strip) {
        if (room.height - c.height < strip) c = choose(room.width, room.height - strip);
        left = Math.floor((room.width - c.width) / 2);
        leftMost = room.width - c.width;
        top = strip + Math.floor((room.height - strip - c.height) / 2);
      }
    }
    left = exactPlace(left, ratio, 0, leftMost);
    top = exactPlace(top, ratio, strip, room.height - c.height);
    canvas.style.left = left / ratio + 'px';
    canvas.style.top = top / ratio + 'px';
    canvas.style.width = c.width + 'px';
    canvas.style.height = c.height + 'px';
    canvas.style.transform = ratio === 1 ? '' : 'scale(' + 1 / ratio + ')';
    canvas.style.imageRendering = c.exact ? 'pixelated' : 'auto';
    if (window.Module) window.Module.drawScale = c.draw;
    window.gameLayout = {left: left, top: top, width: c.width, height: c.height, draw: c.draw, exact: c.exact,
                         strip: strip, room: [room.width, room.height]};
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
    layout();   // room for the button
    fullscreen.addEventListener('click', function () {
      toggleFullscreen();
      if (running) canvas.focus();
    });
    document.addEventListener('fullscreenchange', function () {
      fullscreen.textContent = document.fullscreenElement ? '全画面を終了' : '全画面';
      layout();
    });
    document.addEventListener('keydown', function (e) {
      if (e.code !== 'KeyF' || e.repeat || e.ctrlKey || e.altKey || e.metaKey || watch.failed) return;
      toggleFullscreen();
    });
  }

  canvas.addEventListener('contextmenu', function (e) { e.preventDefault(); });
  // もう一度遊ぶ after the end: a plain reload, which plays offline too. (再読み込み on an error
  // screen is the watch's, past every cache.)
  again.addEventListener('click', function () { if (!watch.failed) location.reload(); });

  // ---- offline: a worker keeps this build's files ------------------------------------------
  if ('serviceWorker' in navigator && window.isSecureContext) {
    // A worker already there is asked to look for a new build at once, not when the browser
    // next gets round to it.
    navigator.serviceWorker.register('sw.js').then(function (registration) {
      return registration.update();
    }).catch(function () {});
  }
  // Once the game runs, the worker takes again whatever of this build its cache lacks (a
  // broken copy dropped below, say).
  function refillWorker() {
    var worker = navigator.serviceWorker && navigator.serviceWorker.controller;
    if (worker) worker.postMessage('refill');
  }

  if (typeof WebAssembly !== 'object' || typeof WebAssembly.compile !== 'function') {
    fail('このブラウザーは WebAssembly に対応していないため、ゲームを遊べません。新しいブラウザーで開いてください。');
    return;
  }

  // ---- failures, each with what the player can do ------------------------------------------
  var MEMORY = 'メモリーが足りないため、ゲームを始められませんでした。ほかのタブやアプリを閉じてから、再読み込みしてください。';
  function isMemory(what) {
    var text = String(what && what.message || what);
    return (what instanceof RangeError && /memory|allocat/i.test(text)) || /\bOOM\b|enlarge memory|out of memory/i.test(text);
  }
  function failure(name, why) {
    if (why.kind === 'short') {
      return name + ' が途中までしか届きませんでした（' + why.size + ' バイトのうち ' + why.got + ' バイト）。再読み込みしてください。';
    }
    if (why.kind === 'corrupt') return name + ' が壊れて届きました。再読み込みしてください。';
    if (why.kind === 'status') return 'ファイル ' + name + ' を読み込めませんでした（サーバーの応答 ' + why.status + '）。再読み込みしてください。';
    if (why.kind === 'memory') return MEMORY;
    return 'ファイル ' + name + ' を読み込めませんでした。通信を確かめてから、再読み込みしてください。';
  }
  function failWith(name, why) { fail(failure(name, why), 'reload'); }

  // The runtime gives up (an uncaught error from the program, memory that cannot grow): the
  // English details go to the console only.
  window.addEventListener('error', function (e) {
    if (e.target && e.target !== window) return;   // a script element: the watch's, or onScriptError
    if (/^ResizeObserver/.test(String(e.message))) return;   // a layout notice, not a failure
    console.error(e.message);
    if (isMemory(e.error || e.message)) fail(MEMORY, 'reload');
    else fail('ゲームの実行中にエラーが起きました。再読み込みしてください。', 'reload');
  });

  // ---- files checked against their hashes --------------------------------------------------
  function base64(buffer) {
    var bytes = new Uint8Array(buffer), text = '';
    for (var i = 0; i < bytes.length; ++i) text += String.fromCharCode(bytes[i]);
    return btoa(text);
  }
  // The body as it comes, counted for the loading line (the .wasm and the pack are most of it).
  var arrived = {};
  function showProgress() {
    if (watch.failed || running) return;
    var total = 0, got = 0;
    ['nubirateo.wasm', 'nubirateo.data'].forEach(function (name) {
      total += FILES[name] ? FILES[name][2] : 0;
      got += Math.min(arrived[name] || 0, FILES[name] ? FILES[name][2] : 0);
    });
    if (total > 0) say('読み込み中… ' + Math.floor(100 * got / total) + '%');
  }
  function readAll(response, name) {
    if (!response.body || typeof response.body.getReader !== 'function') return response.arrayBuffer();
    var reader = response.body.getReader(), chunks = [], length = 0;
    var next = function () {
      return reader.read().then(function (part) {
        if (!part.done) {
          chunks.push(part.value);
          length += part.value.length;
          arrived[name] = length;
          showProgress();
          return next();
        }
        var whole = new Uint8Array(length), at = 0;
        chunks.forEach(function (chunk) { whole.set(chunk, at); at += chunk.length; });
        return whole.buffer;
      });
    };
    return next();
  }
  // Resolves with the file's bytes, which match its hash, or rejects with why not:
  // {kind: 'short' | 'corrupt' | 'status' | 'network' | 'memory', ...}.
  function fetchChecked(name, fresh) {
    var entry = FILES[name];
    return fetch(entry[0], {cache: fresh ? 'reload' : 'default', credentials: 'same-origin'}).then(function (response) {
      if (!response.ok) throw {kind: 'status', status: response.status};
      return readAll(response, name);
    }, function () {
      throw {kind: 'network'};
    }).then(function (bytes) {
      if (!window.crypto || !crypto.subtle) return bytes;   // cannot check: used as it came
      return crypto.subtle.digest('SHA-256', bytes).then(function (digest) {
        if (base64(digest) === entry[1]) return bytes;
        throw bytes.byteLength < entry[2] ? {kind: 'short', got: bytes.byteLength, size: entry[2]} : {kind: 'corrupt'};
      });
    }).catch(function (why) {
      throw why && why.kind ? why : isMemory(why) ? {kind: 'memory'} : {kind: 'network'};
    });
  }
  // A copy that fails is not used: the page says so, drops the worker's copy of the build and
  // asks the network again, past every cache.
  function fetchGood(name) {
    return fetchChecked(name, false).catch(function (why) {
      if (why.kind === 'memory') throw why;
      say(name + ' が正しく届かなかったため、取り直しています…');
      arrived[name] = 0;
      return watch.dropCaches().then(function () { return fetchChecked(name, true); });
    }).catch(function (why) {
      failWith(name, why);
      throw why;
    });
  }

  // A script that failed (missing, cut short, changed): fetched again past every cache, and
  // run once more if that copy is good.
  function loadScript(name, onload) {
    var retried = false;
    var add = function () {
      var script = document.createElement('script');
      script.src = file(name);
      if (FILES[name]) script.integrity = 'sha256-' + FILES[name][1];
      script.async = false;
      script.onload = onload || null;
      script.onerror = function () {
        if (watch.failed) return;
        if (retried) {
          fail('ファイル ' + name + ' を読み込めませんでした。再読み込みしてください。', 'reload');
          return;
        }
        retried = true;
        say(name + ' が正しく届かなかったため、取り直しています…');
        watch.dropCaches().then(function () { return fetchChecked(name, true); }).then(add, function (why) {
          failWith(name, why);
        });
      };
      document.body.appendChild(script);
    };
    add();
  }
  watch.onScriptError = function () {};   // handled where each script is added

  // ---- start: everything asked for at once, once the loading line is on the screen ----------
  // The .wasm is compiled as soon as it is in, while the pack may still be coming; the pack's
  // loader runs once the pack is checked, and the program is instantiated once both are ready.
  var wasm = null, packRegistered = null, pack = null;
  function start() {
    if (wasm) return;
    wasm = fetchGood('nubirateo.wasm').then(function (bytes) {
    return WebAssembly.compile(bytes);
  });
    wasm.catch(function (why) {
      if (watch.failed) return;
      console.error(String(why));
      // Checked against its hash, so the file is as built: this browser cannot run it.
      fail('このブラウザーではゲームのプログラムを動かせません。ブラウザーを最新版にしてください。');
    });
    packRegistered = new Promise(function (resolve) {
      fetchGood('nubirateo.data').then(function (bytes) {
        pack = bytes;
        loadScript('nubirateo-data.js', resolve);
      }, function () {});
    });
    loadScript('nubirateo.js');
  }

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
    // The pack's loader takes the checked pack from here instead of fetching it itself.
    getPreloadedPackage: function () {
      var bytes = pack;
      pack = null;
      return bytes;
    },
    instantiateWasm: function (imports, receive) {
      Promise.all([wasm, packRegistered]).then(function (ready) {
        return WebAssembly.instantiate(ready[0], imports).then(function (instance) {
          // The runtime's start (the pack's files made, then main) in tasks of their own, after
          // the one that instantiated the program: short tasks keep the page answering.
          setTimeout(function () { receive(instance, ready[0]); }, 0);
        });
      }).catch(function (why) {
        if (watch.failed) return;
        console.error(String(why));
        if (isMemory(why)) fail(MEMORY, 'reload');
        else fail('このブラウザーではゲームのプログラムを動かせません。ブラウザーを最新版にしてください。');
      });
      return {};
    },
    setStatus: function (text) {
      if (watch.failed || !text || !/^Downloading/.test(text)) return;
      say('読み込み中…');
    },
    onFirstFrame: function () {
      window.firstFrameTime = performance.now();
      running = true;
      heading.hidden = true;
      canvas.classList.remove('waiting');
      say('');
      layout();
      canvas.focus();
      refillWorker();
    },
    onGameEnded: function (code) {
      window.gameExitCode = code;
      running = false;
      heading.hidden = false;
      canvas.classList.add('waiting');
      say('ゲームは終了しました。');
      again.style.display = 'inline-block';
      layout();
      again.focus();
    },
    onAbort: function (what) {
      if (isMemory(what)) fail(MEMORY, 'reload');
      else fail('ゲームの実行中にエラーが起きました。再読み込みしてください。', 'reload');
    },
    printErr: function (text) { console.error(text); },
    print: function (text) { console.log(text); }
  };
  // Downloads begun before the first paint hold that paint back on a slow phone (the page's
  // largest paint counts them all), so the files are asked for right after it: the task after
  // the first frame, or at once in a tab nobody looks at (which paints nothing, and runs no
  // frames until it is looked at).
  if (document.visibilityState === 'hidden') {
    start();
  } else {
    requestAnimationFrame(function () { setTimeout(start, 0); });
    document.addEventListener('visibilitychange', function () {
      if (document.visibilityState === 'hidden') start();
    });
  }
})();
