namespace platform {

int SystemOsMajorVersion() { return 0; }

}  // namespace platform
