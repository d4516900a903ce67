# Installs the node modules of the browser launcher (targets/web/scripts/browser.js)
# into WEB_BROWSER_MODULES, as pinned in its lockfile, and finds the Chromium
# it drives (a missing Firefox is reported by the launcher, in Firefox's own
# tests). npm is asked again only when the lockfile changes.
include_guard(GLOBAL)

function(web_browser_require)
  find_program(WEB_CHROMIUM_EXECUTABLE NAMES chromium-headless-shell chromium)
  find_program(NPM_EXECUTABLE npm)
  if(NOT WEB_CHROMIUM_EXECUTABLE OR NOT WEB_NODE_EXECUTABLE OR NOT NPM_EXECUTABLE)
    # The web target's row names its browsers.
    include("${CMAKE_CURRENT_FUNCTION_LIST_DIR}/../../cmake/Targets.cmake")
    target_field(packages web packages)
    list(JOIN packages " " packages)
    message(FATAL_ERROR "The web tests need Chromium, node and npm. Install them with: "
                        "apt-get install --no-install-recommends ${packages} npm (or run scripts/setup.sh --web), "
                        "or configure with -DBUILD_TESTING=OFF.")
  endif()

  set(source "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/scripts")
  set(installed "${WEB_BROWSER_MODULES}/node_modules/.package-lock.json")
  file(SHA256 "${source}/package-lock.json" wanted)
  if(EXISTS "${installed}" AND EXISTS "${WEB_BROWSER_MODULES}/package-lock.json")
    file(SHA256 "${WEB_BROWSER_MODULES}/package-lock.json" have)
    if(have STREQUAL wanted)
      return()
    endif()
  endif()

  file(COPY "${source}/package.json" "${source}/package-lock.json" "${source}/.npmrc"
       DESTINATION "${WEB_BROWSER_MODULES}")
  message(STATUS "web: installing the browser launcher's node modules into ${WEB_BROWSER_MODULES}")
  # No install scripts, and no browser download: the launcher drives Debian's
  # browsers. npm's cache would keep every package's tarball beside what is
  # installed: the install has a cache of its own, removed after it.
  set(npm_cache "${WEB_BROWSER_MODULES}/npm-cache")
  file(REMOVE_RECURSE "${npm_cache}")
  execute_process(
    COMMAND "${CMAKE_COMMAND}" -E env PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 PUPPETEER_SKIP_DOWNLOAD=1
            "${NPM_EXECUTABLE}" ci --ignore-scripts --no-audit --no-fund --loglevel=error "--cache=${npm_cache}"
    WORKING_DIRECTORY "${WEB_BROWSER_MODULES}"
    RESULT_VARIABLE result
    ERROR_VARIABLE error
    OUTPUT_QUIET
    TIMEOUT 600)
  file(REMOVE_RECURSE "${npm_cache}")
  if(NOT result EQUAL 0)
    file(REMOVE "${WEB_BROWSER_MODULES}/package-lock.json")
    message(FATAL_ERROR "npm could not install the browser launcher's modules (exit status ${result}):\n${error}")
  endif()
endfunction()
