#include "java/JavaUtils.h"

#include "platform/JavaPlatform.h"

const QString JavaUtils::javaBinaryName = JavaPlatform::binaryName();
