// Module.run(args): main with the page's arguments. The program's waits
// unwind it (Asyncify), so callMain comes back at the first of them; once
// main has at last returned, the run-time ends as it would have there: the
// program's atexit work runs and onExit has the status.
Module["run"] = function (args) {
  callMain(args);
  if (typeof Asyncify === "undefined" || !Asyncify.currData) return;
  function ended(e) {
    if (!(e instanceof ExitStatus)) throw e;
  }
  Asyncify.whenDone().then(function (status) {
    try {
      exit(status);
    } catch (e) {
      ended(e);
    }
  }, ended);
};
