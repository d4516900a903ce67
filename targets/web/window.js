// The window as the page shows it. Emscripten's GLFW leaves the page's title
// alone when it creates a window: show the window's title there, as a desktop
// shows it on the window. Without WebGL there is no window, and the page
// says so where its player looks (shell.html holds the sentence).
mergeInto(LibraryManager.library, {
  glfwCreateWindow__deps: ['$GLFW'],
  glfwCreateWindow: function (width, height, title, monitor, share) {
    var window = GLFW.createWindow(width, height, title, monitor, share);
    if (window) {
      document.title = UTF8ToString(title);
    } else if (!document.createElement('canvas').getContext('webgl')) {
      document.getElementById('no-webgl').hidden = false;
    }
    return window;
  },
});
