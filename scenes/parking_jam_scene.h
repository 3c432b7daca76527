#pragma once
// "ParkingJam": the parking-jam scene the classic mode choice opens.
namespace ks {

class Scene;

/// A title card and a home button back to "Main_Menu".
void build_parking_jam(Scene& s);

}  // namespace ks
