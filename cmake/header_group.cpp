// The one file of a header group's target: the group's precompiled headers are
// compiled for it, and the group's other targets load them.
