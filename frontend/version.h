/*
 * Gives the engine's name, date and author as compile-time strings.
 */
#pragma once

constexpr const char* EngineName = "Fendo 7.2 RX";
constexpr const char* EngineDate = "05-Aug-2010";
constexpr const char* EngineAuthor = "Brannoc";
