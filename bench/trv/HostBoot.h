#pragma once
// The stand-in host booted once per benchmark program, with the add-on's
// resources, as the dialogs need it.
namespace TrvBench {

void BootHostOnce();

}  // namespace TrvBench
