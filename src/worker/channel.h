#pragma once
// placeholder, replaced by the bounded queue
template <class T> class Channel;
