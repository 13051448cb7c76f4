// web/page.js -- the page's half of the program: loading line, errors, the end line, and the canvas
// scaled by whole factors to fit the window
(function () {
  'use strict';
  var canvas = document.getElementById('canvas');
  var status = document.getElementById('status');
  var again = document.getElementById('again');
  var failed = false;
  window.gameExitCode = undefined;

  function say(text, isError) {
    status.textContent = text;
    status.className = isError ? 'error' : '';
  }
  function fail(text) {
    if (failed) return;
    failed = true;
    document.title = 'ヌビラテオ';
    canvas.classList.add('waiting');
    say(text, true);
    again.textContent = '再読み込み';
    again.style.display = 'inline-block';
  }

  // Whole factors only, so every pixel stays square and sharp. A window smaller than 640 x 480
  // gets the canvas shrunk just enough to fit, smoothed: dropping rows of pixels would tear
  // the text apart.
  var CANVAS_W = 640, CANVAS_H = 480;
  var LINES_BELOW = 80;  // the status line and the button under the canvas
  function fit() {
    var room = window.innerHeight - LINES_BELOW;
    var factor = Math.floor(Math.min(window.innerWidth / CANVAS_W, room / CANVAS_H));
    if (factor >= 1) {
      canvas.style.width = CANVAS_W * factor + 'px';
      canvas.style.height = CANVAS_H * factor + 'px';
      canvas.style.imageRendering = 'pixelated';
    } else {
      canvas.style.imageRendering = 'auto';
      var scale = Math.max(0.25, Math.min(window.innerWidth / CANVAS_W, room / CANVAS_H));
      canvas.style.width = Math.floor(CANVAS_W * scale) + 'px';
      canvas.style.height = Math.floor(CANVAS_H * scale) + 'px';
    }
  }
  window.addEventListener('resize', fit);
  fit();

  canvas.addEventListener('contextmenu', function (e) { e.preventDefault(); });
  again.addEventListener('click', function () { location.reload(); });

  if (typeof WebAssembly !== 'object' || typeof WebAssembly.instantiate !== 'function') {
    fail('このブラウザーは WebAssembly に対応していないため、ゲームを遊べません。');
    return;
  }

  // The pack's loader reports a failed download by throwing from its request handler.
  window.addEventListener('error', function (e) {
    var text = String(e.message || '');
    if (/nubirateo\.data/.test(text)) fail('ファイルを読み込めませんでした：nubirateo.data');
    else fail('エラーが起きました：' + (text || '不明なエラー'));
  });

  window.Module = {
    canvas: canvas,
    loadStart: performance.now(),
    setStatus: function (text) {
      if (failed || !text) return;
      var m = /\((\d+)\/(\d+)\)/.exec(text);
      say(m ? '読み込み中… ' + Math.floor(100 * m[1] / m[2]) + '%' : '読み込み中…');
    },
    onFirstFrame: function () {
      window.firstFrameTime = performance.now();
      canvas.classList.remove('waiting');
      say('');
      canvas.focus();
    },
    onGameEnded: function (code) {
      window.gameExitCode = code;
      canvas.classList.add('waiting');
      say('ゲームは終了しました。');
      again.style.display = 'inline-block';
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

  function load(src, next) {
    var script = document.createElement('script');
    script.src = src;
    script.onload = next || null;
    script.onerror = function () { fail('ファイルを読み込めませんでした：' + src); };
    document.body.appendChild(script);
  }
  // The pack first: it registers itself with Module before the program starts.
  load('nubirateo-data.js', function () { load('nubirateo.js'); });
})();
