// A screen reading the file system itself.
#include <dirent.h>
