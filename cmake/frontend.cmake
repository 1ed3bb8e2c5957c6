# Embeds a folder of built front-end files into a target: a generator program
# turns the folder into a C++ source with brotli streams and script hashes.
add_executable(embed_frontend ${CMAKE_SOURCE_DIR}/cmake/embed_frontend.cpp)
target_link_libraries(embed_frontend PRIVATE PkgConfig::BROTLI OpenSSL::Crypto)

# velkorin_embed_frontend(<target> <input folder> <function name>): defines
# `const EmbeddedAssets& <function name>()` in <target>.
function(velkorin_embed_frontend target input_dir function_name)
  file(GLOB_RECURSE inputs CONFIGURE_DEPENDS ${input_dir}/*)
  set(out ${CMAKE_CURRENT_BINARY_DIR}/${function_name}.cpp)
  add_custom_command(OUTPUT ${out}
    COMMAND embed_frontend ${input_dir} ${out} ${function_name}
    DEPENDS embed_frontend ${inputs}
    COMMENT "Embedding front-end files from ${input_dir}"
    VERBATIM)
  target_sources(${target} PRIVATE ${out})
endfunction()

# The program embeds the built front end when there is one, else the small
# test page (so the shell can be built and tested on its own).
file(GLOB_RECURSE VELKORIN_DIST_FILES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/frontend/dist/*)
if(EXISTS ${CMAKE_SOURCE_DIR}/frontend/dist/index.html)
  set(VELKORIN_FRONTEND_DIR ${CMAKE_SOURCE_DIR}/frontend/dist)
else()
  set(VELKORIN_FRONTEND_DIR ${CMAKE_SOURCE_DIR}/tests/fixtures/frontend)
endif()
