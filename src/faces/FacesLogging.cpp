/*
 * Defines the Qt logging category that filter rules address as horalith.faces.
 */
#include "FacesLogging.h"

Q_LOGGING_CATEGORY(lcFaces, "horalith.faces")
