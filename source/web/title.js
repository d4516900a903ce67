// Emscripten's GLFW leaves the page's title alone when it creates a window:
// show the window's title there, as a desktop shows it on the window.
mergeInto(LibraryManager.library, {
  glfwCreateWindow__deps: ['$GLFW'],
  glfwCreateWindow: function (width, height, title, monitor, share) {
    var window = GLFW.createWindow(width, height, title, monitor, share);
    if (window) {
      document.title = UTF8ToString(title);
    }
    return window;
  },
});
