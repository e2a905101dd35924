// The kit reading the file system itself.
#include <sys/stat.h>
