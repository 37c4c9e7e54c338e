# kw_test(NAME <name> SOURCES <files...> [WIDGETS] [LABELS <labels...>] [LIBS <libs...>])
# Builds one Qt Test executable and registers it with CTest. Tests run on the
# offscreen platform with a private data folder under the build tree; the per-user data
# and cache folders point there too, so no test touches the user's own.
# The tests of numbers, amounts and dates that test.sh runs once more under German and
# C (label "locales"), besides the whole suite under Polish: values, bills, corrections,
# payments, statements, import, export and the fiscal printer.
set(KW_LOCALE_TESTS
  tst_values tst_amount_words
  tst_bill_draft tst_bill_editor tst_bill_save tst_sales_document tst_payment
  tst_fiscal_receipt tst_fiscal_protocol tst_fiscal_reply tst_fiscal_link
  tst_corrections tst_correction_windows
  tst_print_data tst_statements tst_report_export
  tst_import tst_import_windows tst_export_grid tst_goods
  tst_locale_entry)

function(kw_test)
  cmake_parse_arguments(T "WIDGETS" "NAME;TIMEOUT" "SOURCES;LABELS;LIBS" ${ARGN})
  if(T_NAME IN_LIST KW_LOCALE_TESTS)
    list(APPEND T_LABELS locales)
  endif()
  add_executable(${T_NAME} ${T_SOURCES})
  if(T_WIDGETS)
    target_link_libraries(${T_NAME} PRIVATE kwitolan_widgets kw_test_support_widgets)
  else()
    target_link_libraries(${T_NAME} PRIVATE kwitolan_logic kw_test_support)
  endif()
  target_link_libraries(${T_NAME} PRIVATE Qt6::Test ${T_LIBS})
  # Each test runs in a working folder of its own in the build tree, so nothing it
  # creates by a relative path lands in the checkout.
  set(work_dir ${CMAKE_BINARY_DIR}/test-work/${T_NAME})
  file(MAKE_DIRECTORY ${work_dir})
  add_test(NAME ${T_NAME} COMMAND ${T_NAME} WORKING_DIRECTORY ${work_dir})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  set_tests_properties(${T_NAME} PROPERTIES
    TIMEOUT ${T_TIMEOUT}
    LABELS "${T_LABELS}"
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;KW_TEST_TMP=${CMAKE_BINARY_DIR}/test-tmp;\
XDG_DATA_HOME=${CMAKE_BINARY_DIR}/test-tmp/xdg-data;XDG_CACHE_HOME=${CMAKE_BINARY_DIR}/test-tmp/xdg-cache")
endfunction()
