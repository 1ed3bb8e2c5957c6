# Installs the front end's packages exactly as locked, unless node_modules
# already holds them: npm records the installed tree in
# node_modules/.package-lock.json, which is touched either way so the build
# sees the packages checked. Packages already in npm's cache are taken from it
# without asking the registry again (the lock file pins each one's checksum).
#   cmake -DNPM=<npm> -DFRONTEND=<frontend folder> -P frontend_packages.cmake
set(installed ${FRONTEND}/node_modules/.package-lock.json)
if(NOT EXISTS ${installed} OR ${FRONTEND}/package-lock.json IS_NEWER_THAN ${installed})
  execute_process(COMMAND ${NPM} ci --no-audit --no-fund --prefer-offline WORKING_DIRECTORY ${FRONTEND} COMMAND_ERROR_IS_FATAL ANY)
endif()
file(TOUCH ${installed})
