orvia_add_test(models SOURCES test_models.cpp)
