#pragma once
// Book-keeping of the library's server: the live SkinKey objects that keep it loaded.

namespace SkinKeyServer
{

void ObjectCreated();
void ObjectDestroyed();

} // namespace SkinKeyServer
