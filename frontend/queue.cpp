/*
 * Defines the queue of waiting lines and its kept count.
 */
#include "frontend/queue.h"

std::deque<std::string> CommandQueue;
size_t keptLines = 0;
