# The application's bundle facts, fixed when the build is configured and read through BundleInfo.
set(VANTRY_BUNDLE_IDENTIFIER "com.corvanek.vantry" CACHE STRING "Application id (secret-store service, desktop entry)")
set(VANTRY_DISPLAY_NAME "Vantry" CACHE STRING "Name shown in the panel header")
set(VANTRY_COPYRIGHT "© 2026 Corvanek" CACHE STRING "Copyright line of the About tab")
set(VANTRY_WEBSITE_URL "" CACHE STRING "Base address of the product website; empty for the default")
set(VANTRY_UPDATE_FEED_URL "" CACHE STRING "Address of the update feed; empty leaves updates unconfigured")
set(VANTRY_UPDATE_PUBLIC_KEY "" CACHE STRING "Base64 Ed25519 public key that signs updates")
configure_file(${PROJECT_SOURCE_DIR}/platform/BundleInfoValues.h.in
               ${PROJECT_BINARY_DIR}/generated/BundleInfoValues.h @ONLY)
include_directories(${PROJECT_BINARY_DIR}/generated)
