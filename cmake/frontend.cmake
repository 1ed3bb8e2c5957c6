# The front end in the build: a generator program turns a folder of built page
# files into a C++ source with brotli streams and script hashes, and the
# program's own page is built from frontend/ with npm whenever its sources or
# its packages change.
add_executable(embed_frontend ${CMAKE_SOURCE_DIR}/cmake/embed_frontend.cpp)
target_link_libraries(embed_frontend PRIVATE PkgConfig::BROTLI OpenSSL::Crypto)

# velkorin_embed_frontend(<target> <input folder> <function name> [NO_PAGE] [DEPENDS <file>…]):
# defines `const EmbeddedAssets& <function name>()` in <target>. Without
# DEPENDS the folder's files as found at configure time are the inputs; a
# folder without index.html is refused unless NO_PAGE says it has none.
function(velkorin_embed_frontend target input_dir function_name)
  cmake_parse_arguments(PARSE_ARGV 3 arg "NO_PAGE" "" "DEPENDS")
  set(no_page)
  if(arg_NO_PAGE)
    set(no_page --no-page)
  endif()
  set(inputs ${arg_DEPENDS})
  if(NOT inputs)
    file(GLOB_RECURSE inputs CONFIGURE_DEPENDS ${input_dir}/*)
  endif()
  set(out ${CMAKE_CURRENT_BINARY_DIR}/${function_name}.cpp)
  add_custom_command(OUTPUT ${out}
    COMMAND embed_frontend ${input_dir} ${out} ${function_name} ${no_page}
    DEPENDS embed_frontend ${inputs}
    COMMENT "Embedding front-end files from ${input_dir}"
    VERBATIM)
  target_sources(${target} PRIVATE ${out})
endfunction()

# velkorin_frontend: the program's page, frontend/dist, built by npm.
find_program(VELKORIN_NPM npm)
if(NOT VELKORIN_NPM)
  message(FATAL_ERROR "The program embeds the front end in frontend/, which is built with Node.js and npm, "
    "and npm was not found. Run scripts/setup (it installs Debian's nodejs and npm), then configure again.")
endif()
set(frontend ${CMAKE_SOURCE_DIR}/frontend)
# The packages: npm ci when node_modules is missing or older than the lock file
# (npm records the installed tree in node_modules/.package-lock.json).
set(frontend_packages ${frontend}/node_modules/.package-lock.json)
add_custom_command(OUTPUT ${frontend_packages}
  COMMAND ${CMAKE_COMMAND} -DNPM=${VELKORIN_NPM} -DFRONTEND=${frontend} -P ${CMAKE_SOURCE_DIR}/cmake/frontend_packages.cmake
  DEPENDS ${frontend}/package.json ${frontend}/package-lock.json ${CMAKE_SOURCE_DIR}/cmake/frontend_packages.cmake
  COMMENT "Checking the front end's packages"
  VERBATIM)
# The page's list of the program's commands, which the fake bridge of the
# page's tests imports: written from the command table by the program's own
# code, never kept by hand.
set(page_commands ${frontend}/test/generated/pageCommands.json)
add_custom_command(OUTPUT ${page_commands}
  COMMAND velkorin-page-commands ${page_commands}
  DEPENDS velkorin-page-commands
  COMMENT "Writing the page's list of commands"
  VERBATIM)
# Everything `npm run build` reads (the type check covers the tests too).
file(GLOB_RECURSE frontend_sources CONFIGURE_DEPENDS
  ${frontend}/src/* ${frontend}/public/* ${frontend}/test/* ${frontend}/.env*)
list(APPEND frontend_sources ${frontend}/index.html ${frontend}/vite.config.ts ${frontend}/csp.config.ts
  ${frontend}/tsconfig.json ${frontend}/package.json)
add_custom_command(OUTPUT ${frontend}/dist/index.html
  COMMAND ${VELKORIN_NPM} run build --silent
  DEPENDS ${frontend_sources} ${frontend_packages} ${page_commands}
  WORKING_DIRECTORY ${frontend}
  COMMENT "Building the front end (npm run build)"
  VERBATIM)
add_library(velkorin_frontend STATIC)
target_link_libraries(velkorin_frontend PRIVATE velkorin_build_settings)
velkorin_embed_frontend(velkorin_frontend ${frontend}/dist embedded_frontend DEPENDS ${frontend}/dist/index.html)
