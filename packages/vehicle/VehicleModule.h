#pragma once
// Start-up of the vehicle package: registers its components with reflection.
//
// Public API (each header documents its part):
//   CarController   the car: input, engine, gears, steering, brakes, stability, damage, repair()
//   CarWheel        a wheel: wheel number, sliding flag, skid marks, visible wheel
//   SkidMarks       the scene's skid-mark manager (wheels keep their sliding flags only with one)
//   CarCamera       follow camera: target, third-person / top-down / first-person views
//   CarTouchPanel   on-screen driving buttons and tilt steering; static tiltSteering; "Controls"
//   CarAudio        engine, skid and crash sounds
//   VehicleSpawner  puts a car into a scene without a game spawner (the test track)
//   VehicleHooks    the game's callbacks: wheel registration, drift failure, camera view changes

namespace vehicle {

// Every component above with its settings, state and argument-free methods, and the static field
// CarTouchPanel.tiltSteering. Safe to call more than once. Needs the physics, render, audio and UI
// types registered first (the fields refer to them).
void registerVehicleTypes();

} // namespace vehicle
