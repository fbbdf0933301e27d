/*
 * Destructor of ControlHolder.
 */
#include "document/ControlHolder.h"

ControlHolder::~ControlHolder() {
  // Resetting here matters: the vector's own destructor would run only after this body, that is,
  // after the owner had been deleted.
  for (auto& control : controls_) control.reset();
  if (deleteOwner_) deleteOwner_();
}
