#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace makesample
{

// Frequency range of a satellite's transponders, which also fixes its LNB.
enum class Band : std::uint8_t
{
    KuCircular  // 11.7-12.5 GHz, circular polarisation, single LNB 10750
    , Ku  // 10.7-12.75 GHz, universal LNB 9750/10600
    , C  // 3.4-4.2 GHz, single LNB 5150
};

// How the dish reaches the satellite.
enum class Mount : std::uint8_t
{
    Fixed  // its own LNB behind a DiSEqC 1.0 switch port
    , Motor12  // a DiSEqC 1.2 motor, at a stored position
    , MotorUsals  // a motor driven by USALS
};

// One satellite of the sample receiver. Names and orbital positions are those
// of the public satellites.xml that receivers ship; the transponder counts,
// network ids and names and the CA mix drive the generated channel lists.
struct SatelliteSpec
{
    std::string_view name;
    int tenths;  // orbital position in tenths of a degree, west negative
    Band band;
    Mount mount;
    int switchPort;  // DiSEqC 1.0 port 1-4 for a fixed dish, else 0
    int motorPosition;  // stored DiSEqC 1.2 position, else 0
    int generatedTransponders;
    std::uint16_t orgNetId;
    std::string_view network;  // UTF-8 network name of the generated transponders
    // CaSystemId values the generated services draw from; 0 is free to air.
    std::array<std::uint32_t, 4> caSystems;
};

inline constexpr std::uint32_t Fta = 0;
inline constexpr std::uint32_t Seca = 0x00000001;
inline constexpr std::uint32_t Viaccess = 0x00000002;
inline constexpr std::uint32_t Irdeto = 0x00000004;
inline constexpr std::uint32_t Nds = 0x00000008;
inline constexpr std::uint32_t Conax = 0x00000010;
inline constexpr std::uint32_t Nagra = 0x00000400;
inline constexpr std::uint32_t Nagra2 = 0x00000800;
inline constexpr std::uint32_t Dcrypt = 0x00002000;
inline constexpr std::uint32_t Biss = 0x00010000;
inline constexpr std::uint32_t UnknownCa = 0xCA000000;

// The 36.0E entry carries the imported channel lists and no generated transponders.
inline constexpr int ImportedPosition = 360;

inline constexpr std::array<SatelliteSpec, 10> SatellitePlan{{
    {"Eutelsat 36.0E", 360, Band::KuCircular, Mount::Fixed, 1, 0, 0
     , 0x0070, "HTB+", {Viaccess, Fta, Fta, Fta}}
    , {"Hot Bird 13.0E", 130, Band::Ku, Mount::Fixed, 2, 0, 340
       , 0x013E, "Eutelsat Hot Bird", {Fta, Fta, Nds, Seca}}
    , {"Astra 19.2E", 192, Band::Ku, Mount::Fixed, 3, 0, 320
       , 0x0001, "ASTRA 1", {Fta, Nds, Nagra2, Fta}}
    , {"Astra 4.8E", 48, Band::Ku, Mount::Fixed, 4, 0, 200
       , 0x0056, "SES Astra 4.8E", {Fta, Irdeto, Fta, Conax}}
    , {"Express 53.0E", 530, Band::C, Mount::MotorUsals, 0, 0, 80
       , 0x00A5, "ГП КС", {Fta, Fta, Fta, Biss}}
    , {"Yamal 54.9E", 549, Band::Ku, Mount::MotorUsals, 0, 0, 240
       , 0x0A46, "Газпром космические системы", {Fta, Fta, Dcrypt, Fta}}
    , {"Abs 74.9E", 749, Band::Ku, Mount::MotorUsals, 0, 0, 220
       , 0x0B1E, "ABS", {Fta, Fta, Fta, Nagra}}
    , {"Eutelsat 5.0W", -50, Band::Ku, Mount::Motor12, 0, 1, 260
       , 0x0055, "Eutelsat 5 West", {Fta, Viaccess, Fta, Nagra}}
    , {"Thor/Intelsat 0.8W", -8, Band::Ku, Mount::Motor12, 0, 2, 280
       , 0x0046, "Telenor", {Conax, Fta, Conax, Fta}}
    , {"Express 14.0W", -140, Band::C, Mount::MotorUsals, 0, 0, 70
       , 0x00A6, "ГП КС", {Fta, Fta, Fta, Fta}}
}};

}  // namespace makesample
