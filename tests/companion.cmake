# companion service tests
