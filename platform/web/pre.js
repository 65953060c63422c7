// Runs inside the game's module before it starts: the player's stored settings come back from
// IndexedDB before the game reads them, and go out again whenever the game writes them.
(function () {
  var keptFolder = '/kestrine';
  var scripted = new URLSearchParams(window.location.search).has('script');
  Module['preRun'] = Module['preRun'] || [];
  Module['preRun'].push(function () {
    // A script plays on settings of its own, as the desktop runner's headless runs do.
    if (scripted) {
      return;
    }
    FS.mkdir(keptFolder);
    FS.mount(IDBFS, {}, keptFolder);
    addRunDependency('kestrine-settings');
    FS.syncfs(true, function (error) {
      if (error) {
        // The game still starts, on defaults; nothing in IndexedDB is touched until it saves.
        console.warn('kestrine: the stored settings cannot be read from IndexedDB: ' + error);
      }
      removeRunDependency('kestrine-settings');
    });
  });

  // One copy to IndexedDB at a time; a change made while one runs is sent when it ends.
  var copying = false;
  var again = false;
  Module['kestrinePersist'] = function persist() {
    if (scripted) {
      return;
    }
    if (copying) {
      again = true;
      return;
    }
    copying = true;
    FS.syncfs(false, function (error) {
      copying = false;
      if (error) {
        console.warn('kestrine: the settings cannot be kept in IndexedDB: ' + error);
      }
      if (again) {
        again = false;
        persist();
      } else if (Module['onSettingsKept']) {
        Module['onSettingsKept']();
      }
    });
  };
})();
