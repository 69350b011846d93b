# companion service client tests
