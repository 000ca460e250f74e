# SANITIZE: a comma-separated list of -fsanitize= values (e.g. "address,undefined" or "thread"),
# applied to every target so that the runtime layer, the frameworks and the tests agree.
set(SANITIZE "" CACHE STRING "Sanitizers to build with (-fsanitize= list), empty for none")
if(SANITIZE)
  add_compile_options(-fsanitize=${SANITIZE} -fno-omit-frame-pointer -fno-sanitize-recover=all)
  add_link_options(-fsanitize=${SANITIZE})
endif()
