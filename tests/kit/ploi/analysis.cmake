vantry_add_test(test_log_excerpt SOURCES LogExcerptTest.cpp LIBS vantry_kit LABELS kit)
vantry_add_test(test_deploy_outcome SOURCES DeployOutcomeTest.cpp LIBS vantry_kit LABELS kit)
vantry_add_test(test_ssh_target SOURCES SSHTargetTest.cpp LIBS vantry_kit LABELS kit)
vantry_add_test(test_demo_service SOURCES DemoPloiServiceTest.cpp LIBS vantry_kit vantry_test_support LABELS kit)
