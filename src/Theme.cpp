// Implementation pending.
namespace brevicue
{
}
