// The device frame: begun before the game step and ended (presented)
// after it.
#pragma once

/// Begins the device frame; false (and nothing) while there is no device.
bool Start_Frame();
/// Ends the device frame and presents the back buffer when asked; false
/// (and nothing) while there is no device. Records how long the present
/// took.
bool End_Frame(bool present);
