#pragma once

namespace vehicle {

// The views of the CarCamera, in the order its view-switch button cycles them (values as in files).
enum class CameraView {
    ThirdPerson = 0, // behind and above the car, following its heading
    TopDown = 1,     // high above the car, looking down, north up
    FirstPerson = 2, // from the driver's seat (the car's "InteriorCamera" anchor)
};

} // namespace vehicle
