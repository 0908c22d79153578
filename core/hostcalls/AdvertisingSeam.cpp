/*
 * Gives the core and the advertising layer the same single AdvertisingSeam.
 */
#include "core/hostcalls/AdvertisingSeam.h"

#include "core/boot/SingletonInstance.h"

namespace pellumo {

AdvertisingSeam& AdvertisingSeam::Instance() { return SingletonInstance<AdvertisingSeam>::Instance(); }

}  // namespace pellumo
