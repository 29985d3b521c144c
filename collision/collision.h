#pragma once
// Umbrella header of the native collision library.
