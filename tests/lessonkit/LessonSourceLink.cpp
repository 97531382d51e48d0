// The lesson source reader and writer live in the lessonkit program; the tests call the
// writer directly, so its one source file is compiled into this test program as well.
#include "../../tools/lessonkit/LessonSource.cpp"
