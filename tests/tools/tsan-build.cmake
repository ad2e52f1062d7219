# Read by tests/tools/tsan-batch.sh as CMAKE_PROJECT_INCLUDE. The level mapping's
# per-processor clones are chosen by a resolver that runs while the program is being
# relocated, before ThreadSanitizer's runtime exists; instrumented, it crashes at once.
# So that one file is compiled without the sanitizer: the mapping reads the image and
# writes rows that belong to one job only.
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL
  set_property SOURCE ${CMAKE_SOURCE_DIR}/display/levelmap.cpp DIRECTORY ${CMAKE_SOURCE_DIR}/display
  APPEND PROPERTY COMPILE_OPTIONS -fno-sanitize=thread)
