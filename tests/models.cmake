# tests of this concern are registered here with orvia_add_test()
