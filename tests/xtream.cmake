# Xtream client and catalogue loader: the answer readers on bodies, and the
# client and the loader against scripted loopback servers. End dates are
# shown in local time, so the tests run in a zone east of UTC.
orvia_add_test(xtream_reader SOURCES test_xtream_reader.cpp ENV "TZ=Europe/Istanbul")
orvia_add_test(xtream_client SOURCES test_xtream_client.cpp LIBS orvia_test_support ENV "TZ=Europe/Istanbul")
orvia_add_test(catalog_loader SOURCES test_catalog_loader.cpp LIBS orvia_test_support)
foreach(test test_xtream_reader test_xtream_client test_catalog_loader)
    target_compile_definitions(${test} PRIVATE ORVIA_XTREAM_FIXTURES="${CMAKE_CURRENT_SOURCE_DIR}/data/xtream")
endforeach()
# HttpTransfer and TransferGroup on loopback: the size cap, the reserve, cancelling.
orvia_add_test(http_transfer SOURCES test_http_transfer.cpp dribbling_server.h LIBS orvia_test_support)
target_compile_definitions(test_http_transfer PRIVATE ORVIA_XTREAM_FIXTURES="${CMAKE_CURRENT_SOURCE_DIR}/data/xtream")
# onWorker: results and errors handed back from the thread pool.
orvia_add_test(worker SOURCES test_worker.cpp LIBS orvia_test_support)
