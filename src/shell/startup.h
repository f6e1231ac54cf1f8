// The two halves of table initialisation: the constant tables built at
// start-up, and the option-dependent ones built once by the first
// `isready`, `go` or `position`.
#pragma once

// option_init, then every constant table in its fixed order.
void startup_tables();
// Book, transposition table, pawn and material caches, piece-square table
// and evaluation weights, from the current options.
void startup_late_tables();
