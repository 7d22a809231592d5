// Stand-in: the automatic decoy release; nothing is released until the weapons carry decoys.
#include "combat/weap_decoys.h"

void weap_AutoDecoys(DCB*) {}
