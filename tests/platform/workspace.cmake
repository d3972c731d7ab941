vantry_add_test(test_workspace SOURCES WorkspaceTest.cpp LIBS vantry_platform LABELS platform)
