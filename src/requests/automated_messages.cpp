/*
 * Defines the connection step as an empty function that links nothing.
 */
#include "requests/automated_messages.h"

void ConnectAutomatedMessages() {}
