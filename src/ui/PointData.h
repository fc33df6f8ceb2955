// PointData: a cell of a grid, by row and column.
#pragma once

struct PointData
{
    template <class D>
    static void Describe(D& d)
    {
        d.template Constructor<int, int>();
        d.Field("row", &PointData::row).Field("column", &PointData::column);
    }

    PointData() = default;
    PointData(int row, int column) : row(row), column(column) {}

    int row = 0;
    int column = 0;
};
