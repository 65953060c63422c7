// The page's stand-in for the phone's host activity, and what else the game asks of the page.
// Each request the game makes of the host (advertisements, the rating page, the maker's store and
// portal pages, analytics) is written as the desktop's Java host writes it ("host openRate"),
// joins the game's transcript on the console, and shows as a short toast. The store and portal
// pages open in a new tab, and only when the player has just touched the page: a browser blocks a
// tab opened by anything else, and a scripted run must not open any.
(function () {
  'use strict';

  // The pages the maker's store and portal buttons lead to; a page of ours until the maker's own
  // addresses are known.
  var pages = {
    gotoDeveloper: 'store.html#developer',
    gotoTovikProtal: 'store.html#portal',
  };
  var plain = ['openRate', 'showBannerAd', 'hideBannerAd', 'showNativeAd', 'hideNativeAd', 'showInsertAd',
    'gotoDeveloper', 'gotoTovikProtal'];
  var scripted = new URLSearchParams(window.location.search).has('script');

  // A label is free text (a file name, an address): what would break the one-line form is escaped.
  function quoted(text) {
    return '"' + String(text).replace(/[\\"\n\r]/g, function (c) {
      return {'\\': '\\\\', '"': '\\"', '\n': '\\n', '\r': '\\r'}[c];
    }) + '"';
  }

  var toastBox = null;
  function toast(text) {
    if (scripted || !document.body) {
      return;
    }
    if (!toastBox) {
      toastBox = document.createElement('div');
      toastBox.id = 'toasts';
      document.body.appendChild(toastBox);
    }
    var item = document.createElement('div');
    item.className = 'toast';
    item.textContent = text;
    toastBox.appendChild(item);
    setTimeout(function () { item.remove(); }, 2500);
  }

  function justTouched() {
    var activation = navigator.userActivation;
    return !!activation && activation.isActive;
  }

  // One request: the line it makes, or null when the host has no such request.
  function call(method, args) {
    var line;
    if (plain.indexOf(method) >= 0 && args.length === 0) {
      line = 'host ' + method;
    } else if (method === 'analytics' && args.length === 4) {
      line = 'host analytics ' + args[0] + ' ' + args[1] + ' ' + quoted(args[2]) + ' ' + (args[3] | 0);
    } else {
      return null;
    }
    toast(line.slice(5));
    if (pages[method] && !scripted) {
      if (justTouched()) {
        window.open(pages[method], '_blank', 'noopener');
      } else {
        toast('(no tab opened: the page was not touched just now)');
      }
    }
    return line;
  }

  var kestrine = window.kestrine = window.kestrine || {};
  kestrine.host = {call: call};
  // A script's screenshots, as PNG data addresses by path ("shots/03-menu.png").
  kestrine.shots = {};
  kestrine.keepShot = function (path, pixels, width, height) {
    var canvas = document.createElement('canvas');
    canvas.width = width;
    canvas.height = height;
    var context = canvas.getContext('2d');
    var image = context.createImageData(width, height);
    var out = image.data;
    // The game's frame holds blue, green, red and an unused byte; a picture has red first.
    for (var i = 0; i < out.length; i += 4) {
      out[i] = pixels[i + 2];
      out[i + 1] = pixels[i + 1];
      out[i + 2] = pixels[i];
      out[i + 3] = 255;
    }
    context.putImageData(image, 0, 0);
    kestrine.shots[path] = canvas.toDataURL('image/png');
  };
  // Where a node of the running screen is, in CSS pixels ({x, y}), or null: the browser tests touch
  // the game where a player would (selectors as scripts write them; item: that item of a list, hidden
  // when it is scrolled out of the list's view).
  kestrine.where = function (selector, item) {
    var at = Module.ccall('kestrine_where', 'string', ['string', 'number'], [selector, item === undefined ? -1 : item]);
    if (!at) {
      return null;
    }
    var parts = at.split(' ');
    return {x: Number(parts[0]), y: Number(parts[1]), hidden: parts[2] === 'hidden'};
  };
  // The game's seconds since its launch.
  kestrine.time = function () {
    return Module._kestrine_time();
  };
  // How a script ended: status 0 when every expectation held.
  kestrine.finishScript = function (status, message) {
    kestrine.scriptStatus = status;
    kestrine.scriptMessage = message;
    if (status !== 0) {
      console.warn('kestrine: the script stopped: ' + message);
    }
    console.log('kestrine: script finished (' + status + ')');
  };
})();
